// The user's private runtime folder, where programs of one user meet: the
// frame registry, the headless clipboard, the help viewer's socket. It is
// $XDG_RUNTIME_DIR/trov when XDG_RUNTIME_DIR names a folder, else
// /tmp/trov-<uid>, created with mode 0700. Nothing in it is trusted unless
// the folder itself is a real folder (not a link) of this user, closed to
// everyone else.
#pragma once
#include <string>

// The folder's path, or "" when it cannot be created or is not private;
// `why` (may be null) then gets a German line naming the folder and the
// reason (CP850).
std::string plat_runtime_dir(std::string* why = nullptr);

// True when the peer of a connected local socket runs as this user and,
// with expect_pid > 0, is that process.
bool plat_socket_peer_is_user(int fd, int expect_pid = 0);
