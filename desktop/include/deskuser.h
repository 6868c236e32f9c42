// The identity file USER.id of a desk folder: the desk's name and its main
// user (first name, last name, remark), each a delimited text.
#pragma once

enum { DESK_USER_TEXT = 256 }; // buffer size of each text

// Reads <folder>\USER.id: the text after "#NAME" and the three after
// "#OWNER" (at most 255 characters each). Outputs stay empty when the file
// or a section is missing. 1 when the file could be opened.
int Read_User_Id(const char* folder, char* name, char* first, char* last, char* remark);
