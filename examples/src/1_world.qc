// Settings and shared state of the simulation, the fields that every object
// carries, and the functions that the host machine provides.

// User globals. Only globals may have an initial value; SYSTEM after the
// declaration marks a global that the host may read.
VAR
  banner : STRING = "Building simulation|version 2";   // "|" is a line break
  stepcount : REAL;
  maxdoors : REAL = 8;
  openspeed : REAL = 0.5;
  alarmlevel : REAL = 2.75; SYSTEM;
  lobby : VECTOR = [0 0 64];
  upwards : VECTOR = [0 0 1]; SYSTEM;
  firstdoor : OBJECT;
  firstlight : OBJECT;
  status : STRING;

// Object fields: every declarable type appears at least once.
OBJDATA
  health : REAL;
  label : STRING;
  target : VECTOR;      // also declares target_x, target_y and target_z
  partner : OBJECT;     // the next object of a chain
  touch : PFUNC;        // the function called when something touches it
  marker : VOID;        // a field without a value type of its own
  level : REAL;
  state : REAL;

// External functions: built into the host, which knows them by their negative
// number. Their parameters are only counted: "arg" is one value, "vect" a vector.
VOID FUNCTION print(arg); EXTERNAL -1;
VOID FUNCTION printvector(vect); EXTERNAL -2;
REAL FUNCTION random(); EXTERNAL -3;
OBJECT FUNCTION spawn(); EXTERNAL -4;
REAL FUNCTION vlen(vect); EXTERNAL -5;
VOID FUNCTION setorigin(arg; vect); EXTERNAL -6;
STRING FUNCTION ftos(arg); EXTERNAL -7;
