// The scheduler: builds the rooms on the first step, then moves the doors,
// reads the sensors and runs what the objects wait for.

// Asks for a function to be run on an object after a delay.
VOID FUNCTION schedule(what : PFUNC; delay : REAL; who : OBJECT; repeat : REAL);
{
  who.think = what;
  who.nextthink = time + delay;
  IF (repeat > 1) {
    who.health = repeat;
  }
}

// Runs the function that an object waits for, once its time has come.
VOID FUNCTION run_pending(who : OBJECT);
VAR
  job : PFUNC;
{
  IF (who.nextthink > time) {
    EXIT;
  }
  job = who.think;
  IF (job != light_blink) {
    job(who);                         // a call through a PFUNC variable
  } ELSE {
    light_blink();
  }
  who.nextthink = 0;
}

// Builds a room with its doors in a row and its lights in a chain.
VOID FUNCTION room_create(name : STRING; corner : VECTOR; size : VECTOR; doors : REAL;
                          lights : REAL; heat : REAL);
VAR
  door : OBJECT;
  light : OBJECT;
  place : VECTOR;
{
  place = corner + size * 0.5;
  place_z = corner_z;
  WHILE (doors > 0) {
    door = door_create(place, name);
    place_x = place_x + 32;
    doors = doors - 1;
  }
  DO {
    light = spawn();
    light.partner = firstlight;
    firstlight = light;
    light_fade(light, 0, heat, 4, [1 1 1]);
    lights = lights - 1;
  } WHILE (lights >= 1);
}

// The host calls main once per step.
VOID FUNCTION main();
VAR
  doors : REAL;
  arrived : REAL;
  door : OBJECT;
  handler : PFUNC;
{
  stepcount = stepcount + 1;
  IF (stepcount == 1) {
    print(banner);
    room_create("lobby", lobby, [256 256 128], 2, 3, 20);
    room_create("office", lobby + [0 512 0], [128 128 128], 1, 1, 60);
    schedule(light_blink, 0.5, firstlight, 1);
  }
  doors = door_count();
  status = ftos(doors);
  IF (doors > maxdoors | doors < 0) {
    print("Too many doors");
    EXIT;
  }
  // Every door of the chain moves; a door that has arrived and is open is
  // touched again by the running object.
  door = firstdoor;
  WHILE (door != world) {
    arrived = door_move(door);
    IF (arrived & door.state == 1) {
      door.touch(door, self);         // a call through a PFUNC field
    }
    door = door.partner;
  }
  handler = sensor_update;
  handler(self);
  run_pending(firstlight);
  lights_off();
  doors_open("front");
  printvector(gravity * -1 + upwards * (9 / 8));
}
