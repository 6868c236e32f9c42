// Removing a directory with everything below it: project folders, Auftakt
// tools, program folders, unpacked storage folders.
#pragma once

// Deletes the directory whose path, with a trailing '\' (or '/'), fills the
// first `length` characters of `buffer`, and everything below it. Symbolic
// links are removed as links, never followed, so nothing outside the tree
// is touched, nor is a file system mounted inside it. Files that cannot
// be deleted are skipped; a directory that still holds something stays.
// An empty path or a root ("\", "C:\", "/") is refused. The buffer is
// left as it was given. 1 when the directory is gone, 0 otherwise.
int Remove_Directory_Tree(char* buffer, int length);
