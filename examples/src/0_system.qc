// A small building simulation: sensors, doors, lights and a scheduler.
//
// The sources of a program are all the *.qc files of one directory, read in the
// order of their names as one stream. This file comes first (its name starts
// with 0) because every program must begin with the system section:
//   CODESYS and a number, the system variables, the system functions, the
//   system fields. The host machine reads and writes these directly.

CODESYS 3;

VAR
  time : REAL;          // seconds since the simulation started
  frametime : REAL;     // length of the current step, in seconds
  self : OBJECT;        // the object whose code is running
  world : OBJECT;       // the building itself; ends every chain of objects
  mapname : STRING;
  gravity : VECTOR;     // also declares gravity_x, gravity_y and gravity_z

FUNCTION
  main;                 // the host calls main once per step
  spawn;                // every function listed here must be defined later

OBJDATA
  origin : VECTOR;      // where the object stands
  velocity : VECTOR;
  classname : STRING;
  nextthink : REAL;     // when the host calls think again
  think : PFUNC;
