ver
VER
rem echo not this
