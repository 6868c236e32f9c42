// Mail in place of Simple MAPI: a MIME message with its attachments that
// the user sees before it goes. When the desktop's mail helper `xdg-email`
// is on PATH the message opens in the user's mail program (argument vector,
// nothing sends it unseen); otherwise it is saved as an .eml file in the
// desk's outbox folder (%HOME%\POSTAUSGANG) for the user to send; so is a
// message that the mail helper did not take.
#pragma once
#include <string>
#include <vector>

struct PLAT_MAIL {
    std::string subject;                  // CP850
    std::string body;                     // CP850, lines ended by CR LF or LF
    std::string to_name;                  // display name of the recipient, CP850
    std::string to_address;               // address
    std::vector<std::string> attachments; // Linux paths
};

enum PLAT_MAIL_RESULT {
    PLAT_MAIL_SHOWN = 1,  // handed to the user's mail program
    PLAT_MAIL_SAVED = 2,  // saved in the outbox; *where names the file
    PLAT_MAIL_FAILED = -1 // *where holds the failure (German, CP850)
};

// The whole message as RFC 5322 / MIME text (CR LF lines, UTF-8 headers
// encoded, attachments in base64) with the given boundary.
std::string plat_mail_mime(const PLAT_MAIL& mail, const std::string& boundary);
// Writes the message as a new file "<outbox>/Paket-<n>.eml" (n the first
// free number; the folder is created); PLAT_MAIL_SAVED and the Linux path
// in *where, else PLAT_MAIL_FAILED and why.
int plat_mail_save(const PLAT_MAIL& mail, const std::string& outbox, std::string* where);
// The outbox folder: %HOME%/POSTAUSGANG (Linux path), empty without HOME.
std::string plat_mail_outbox();
// Shows the message in the user's mail program when `xdg-email` is on PATH
// (waits for it), else saves it in the outbox. A mail that no program took
// (`xdg-email` cannot start or ends non-zero) is saved in the outbox too;
// *why then tells in German (CP850) why it was not shown.
int plat_mail_show(const PLAT_MAIL& mail, std::string* where, std::string* why = nullptr);
