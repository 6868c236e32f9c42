// The installation's journal: one patch is installed as one transaction
// over the program tree. Before the first file of the tree is replaced,
// the journal "Nachzug.jnl" in TROVTOP lists every change (replaced files
// with their kept copies, new files, deleted files, new folders) and is
// synced; the installer holds a lock on it while it works. A journal that
// is found later without its closing mark and without a living installer
// belongs to an installation that was cut off (power, kill): it is rolled
// back, the kept copies go back in place, and the tree is as before.
// Only the platform is used, so that the start program links it as well.
#pragma once
#include <string>
#include <vector>

const char* const NACHZUG_JOURNAL_NAME = "Nachzug.jnl";

// One change of the transaction; paths are native and absolute.
struct NACHZUG_CHANGE {
    char kind = 0;      // 'R' replace, 'N' new file, 'D' delete, 'F' new folder
    std::string target; // the file or folder of the program tree
    std::string source; // R, N: the file whose content comes (or empty: content)
    std::string content;
    unsigned mode = 0644;
    std::string kept, fresh; // R, D: the old file's kept copy; R, N: the new file beside the target
};

class Nachzug_Transaction {
  public:
    Nachzug_Transaction(const std::string& trovtop, const std::string& trovwin, const std::string& patch);
    ~Nachzug_Transaction();
    // The plan, in order (folders before what they hold).
    void replace_file(const std::string& target, const std::string& source, const std::string& content,
                      unsigned mode);
    void delete_file(const std::string& target);
    void make_folder(const std::string& target);
    bool planned(const std::string& target) const;
    const std::vector<NACHZUG_CHANGE>& changes() const { return changes_; }
    // Writes and syncs the journal, makes the folders and new files, then
    // replaces; on any failure everything is put back. True when the patch
    // is in place and the journal is gone.
    bool run();

  private:
    std::string top_, win_, patch_;
    std::vector<NACHZUG_CHANGE> changes_;
    int serial_ = 0;
    std::string side(const std::string& target, const char* kind);
};

// Stops the installer after that many replacements (a test's stand-in for
// a power cut); set from TROV_NACHZUG_HALT_AFTER as well.
extern int Nachzug_Halt_After;

enum {
    NACHZUG_RECOVER_NONE = 0,     // no journal
    NACHZUG_RECOVER_ROLLED_BACK = 1,
    NACHZUG_RECOVER_FINISHED = 2, // a journal with its closing mark: only the kept copies went
    NACHZUG_RECOVER_BUSY = -1,    // an installer holds the journal: it still works
    NACHZUG_RECOVER_FAILED = -2,  // not everything could be put back; the journal stays
};
// Looks for the journal in TROVTOP and rolls it back (native paths).
// *patch receives the patch's name.
int Nachzug_Recover(const std::string& trovtop, const std::string& trovwin, std::string* patch);
// The German lines (code page 850) that tell the user about a recovery of
// that result; none for NONE, FINISHED and BUSY.
std::vector<std::string> Nachzug_Recovery_Lines(int result, const std::string& patch);
