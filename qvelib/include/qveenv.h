// Environment variables and path tests of the window library. Values are
// code page 850; access goes through the serialised platform environment,
// so these may be called from the built-in shell's worker thread too.
#pragma once

// The value of an environment variable (any spelling of the name) in the
// library's buffer, which the next call overwrites: callers copy what they
// keep. Null for a null name, an unset or empty variable, or when the buffer
// cannot be grown.
char* QVEGetEnv(const char* name);

// Sets the variable when force is not 0 or when it is not set yet; a null
// value removes it. A null name does nothing. Always 1.
int QVESetEnv(const char* name, const char* value, int force);

// 1 when a file or directory of that name (system path) exists, else 0;
// 0 for a null path.
int QVEPathExist(const char* path);
