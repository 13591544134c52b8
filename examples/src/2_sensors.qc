// Sensors measure the temperature of a room and raise an alarm when it is hot.

// Keeps a value between two bounds.
REAL FUNCTION clamp(value : REAL; low : REAL; high : REAL);
{
  IF (value < low) {
    RETURN low;
  }
  IF (value > high) {
    RETURN high;
  }
  RETURN value;
}

// The mean of eight readings (a function may take at most eight parameters).
REAL FUNCTION average8(a : REAL; b : REAL; c : REAL; d : REAL;
                       e : REAL; f : REAL; g : REAL; h : REAL);
{
  RETURN (a + b + c + d + e + f + g + h) / 8;
}

// A weighted mix of three values.
REAL FUNCTION mix3(a : REAL; wa : REAL; b : REAL; wb : REAL; c : REAL; wc : REAL;
                   total : REAL);
{
  IF (total == 0) {
    RETURN 0;
  }
  RETURN (a * wa + b * wb + c * wc) / total;
}

// Reads a sensor eight times and stores the clamped mean in its level field.
VOID FUNCTION sensor_update(sensor : OBJECT);
VAR
  reading : REAL;
  previous : REAL;
{
  previous = sensor.level;
  reading = average8(random(), random(), random(), random(),
                     random(), random(), random(), random()) * 100;
  reading = mix3(reading, 3, previous, 1, 0, 0, 4);
  sensor.level = clamp(reading, 0, 100);

  // "!" takes a single operand: a comparison after it needs parentheses.
  IF (sensor.level >= alarmlevel * 10 && !(sensor.state == 1)) {
    sensor.state = 1;
    sensor.label = "alarm";
    print("Too hot in the room!|Opening the doors.");
  } ELSE {
    IF (sensor.level <= 10 || sensor.health != 100) {
      sensor.state = 0;
      sensor.label = "idle";
    }
  }
}
