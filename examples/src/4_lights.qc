// Lights switch on and off, fade from one level to another, and blink.

// Bit 0 of the state field tells whether a light is on.
REAL FUNCTION light_is_on(light : OBJECT);
{
  RETURN light.state & 1;
}

VOID FUNCTION light_set(light : OBJECT; on : REAL);
{
  IF (on) {
    light.state = light.state | 1;
  } ELSE {
    light.state = light.state - (light.state & 1);
  }
}

// Paints a light by heat. An "else if" chain is written as ELSE { IF ... }.
VOID FUNCTION light_paint(light : OBJECT; heat : REAL);
{
  IF (heat > 80) {
    light.target = [1 0 0];
  } ELSE {
    IF (heat > 40) {
      light.target = [1 0.5 0];
    } ELSE {
      light.target = [0 0 1];
    }
  }
}

// Changes the level of a light in equal steps and sets its colour.
VOID FUNCTION light_fade(light : OBJECT; from : REAL; to : REAL; steps : REAL;
                         colour : VECTOR);
VAR
  step : REAL;
{
  IF (steps <= 0) {
    EXIT;
  }
  step = (to - from) / steps;
  light.level = from;
  WHILE ((step > 0 && light.level < to) || (step < 0 && light.level > to)) {
    light.level = light.level + step;
  }
  light.target = colour;
  light.target_x = colour_x * 0.5 + colour_y * 0.25;
  light_paint(light, to);
}

// Blinks the light that runs it. The "#" statement hands a number and a
// function to the host.
VOID FUNCTION light_blink();
{
  light_set(self, !light_is_on(self));
  # 2 light_blink;
}

// Switches off every second light of the chain and clears the one after it.
VOID FUNCTION lights_off();
VAR
  light : OBJECT;
{
  light = firstlight;
  WHILE (light != world) {
    light_set(light, 0);
    IF (light.partner == world) {
      EXIT;
    }
    light.partner.state = 0;          // a chain of two field accesses
    light = light.partner.partner;
  }
}
