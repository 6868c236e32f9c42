// What the shell tests share: where the built programs (trovsh) lie.
#pragma once
#include <string>

inline const std::string bin_dir = TROV_BIN_DIR;
