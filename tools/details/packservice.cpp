// The package service of the product as details uses it: the file dialog,
// the file-name rules, the decoding into details' own package file and the
// mail. Kept apart: the service's header and the desk's data services
// name one thing differently.
#include "packages.h"

#include "annex.h"

#include <cstdio>
#include <vector>

namespace {

// The service reports through details' messages.
void service_message(const char* title, const char* const* lines, int count) {
    Details_Message(title ? title : "Paketdienst", std::vector<std::string>(lines, lines + count));
}

} // namespace

int Decode_Details_Package(const char* path) { return Uudecode_Package(path, DETAILS_PACKAGE_NAME); }

std::string Package_File_Name(const char* text, int mode) { return Make_Package_File_Name(text, mode); }

int Choose_Details_Package_File(char* result, int save, char* name) { return Choose_Package_File(result, save, name); }

void Send_Details_Package_Mail(const char* path, const char* subject, const char* note) {
    Set_Package_Mail_Texts(subject, note);
    ANNEX_MESSAGE_FCT before = Annex_Message_Fct;
    Annex_Message_Fct = service_message;
    Send_Package_Mail(path);
    Annex_Message_Fct = before;
}
