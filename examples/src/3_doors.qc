// Doors open by moving their origin towards a target, and close again.

// Called through the touch field of a door when an object touches it.
VOID FUNCTION door_touch(door : OBJECT; other : OBJECT);
{
  IF (other == world) {
    EXIT;                             // EXIT leaves a function without a value
  }
  IF (random() < 0.5) {
    EXIT;                             // doors are slow to react
  }
  door.target = door_goal(door);      // functions may be used before their definition
  door.state = 1;
}

// Where a door goes when it opens: 96 units above its place in the wall.
VECTOR FUNCTION door_goal(door : OBJECT);
{
  RETURN door.origin + [0 0 96];
}

// Creates a door and puts it at the head of the chain of doors.
OBJECT FUNCTION door_create(place : VECTOR; name : STRING);
VAR
  door : OBJECT;
{
  door = spawn();
  setorigin(door, place);
  door.label = name;
  door.classname = "door";
  door.health = 100;
  door.touch = door_touch;            // a function name without "(" is a PFUNC value
  door.partner = firstdoor;
  door.marker = 1;
  firstdoor = door;
  RETURN door;
}

// Moves a door one step towards its target; returns 1 once it has arrived.
REAL FUNCTION door_move(door : OBJECT);
VAR
  delta : VECTOR;
  distance : REAL;
{
  delta = door.target - door.origin;
  distance = vlen(delta);
  IF (distance < openspeed) {
    door.origin = door.target;
    door.velocity = [0 0 0];
    RETURN 1;
  }
  // A vector times a real is a vector; a vector times a vector is a real.
  door.velocity = delta * (openspeed / distance);
  door.origin = door.origin + door.velocity * frametime;
  IF (delta * upwards > 0) {
    door.origin_z = door.origin_z + 0.25;     // one component of a vector field
  }
  RETURN 0;
}

// Counts the doors of the chain that starts at firstdoor.
REAL FUNCTION door_count();
VAR
  count : REAL;
  door : OBJECT;
{
  count = 0;
  door = firstdoor;
  IF (!door) {
    RETURN 0;
  }
  // The body of a DO loop runs at least once; the ";" after it is required.
  DO {
    count = count + 1;
    door = door.partner;
  } WHILE (door != world && count < maxdoors);
  RETURN count;
}

// Opens every door with the given name and closes the others.
VOID FUNCTION doors_open(name : STRING);
VAR
  door : OBJECT;
{
  door = firstdoor;
  WHILE (door != world) {
    IF (door.label == name) {
      door.target = door_goal(door);
    } ELSE {
      door.target = door.origin;
      door.target_z = door.origin_z - 96;     // there is no unary minus on names
    }
    door = door.partner;
  }
}
