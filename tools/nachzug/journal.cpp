// The installation's journal (see journal.h). The journal's lines:
//   NACHZUG-JOURNAL 1
//   PATCH <name>
//   R <target> <kept copy> <new file>     a replaced file
//   N <target> - <new file>               a new file
//   D <target> <kept copy> -              a deleted file
//   F <target> - -                        a new folder
//   BEREIT                                the list is whole
//   FERTIG                                every change is in place
// Paths are relative to TROVWIN, their blanks, control characters and '%'
// written as %XX. Every state a cut-off leaves is undone by the same rule:
// a kept copy that exists goes back over its target, a new file that
// exists goes, a new folder goes when it is empty.
#include "journal.h"
#include "plat/text.h"

#include "plat/path.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Planned changes pile up in memory first: replace_file, delete_file and make_folder only append
// to the list, and the disk stays as it is until run(). That method makes the journal durable,
// lays the new files beside their targets and then swaps by rename. If a step fails, roll_back
// undoes the list; after a cut-off, Nachzug_Recover rebuilds the list from the journal and uses
// the same roll_back. Both hold the journal's lock while they work. The counter here is compared
// with the changes run() has completed, which count from 1, so 0 never stops it.
int Nachzug_Halt_After = 0;

namespace {

// lstat does not follow links, so a dangling link counts as existing and is moved or removed as
// itself.
bool lexists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::string parent_of(const std::string& p) {
    size_t k = p.find_last_of('/');
    return k == std::string::npos || k == 0 ? std::string("/") : p.substr(0, k);
}

// Syncing the folder makes renames and new names in it durable, which fsync on a file alone does
// not promise. A folder that cannot be opened is passed over, such as a new one that roll_back has
// just removed.
void sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Fields are split at blanks and entries at line ends, so neither may appear raw: "A B%.EXE"
// becomes "A%20B%25.EXE". The loop variable is unsigned so that bytes from 0x80 up do not compare
// as negative and get escaped too. An empty field becomes "-", which decode turns back into an
// empty one.
std::string encode(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        if (c <= ' ' || c == '%' || c == 0x7F) {
            snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out.empty() ? "-" : out;
}

bool decode(const std::string& s, std::string& out) {
    out.clear();
    if (s == "-") return true;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both hex digits must be there: in "A%2" the index i + 2 is 3, equal to the size, so the
        // field is refused.
        if (i + 2 >= s.size() || !isxdigit((unsigned char)s[i + 1]) || !isxdigit((unsigned char)s[i + 2]))
            return false;
        out += char(strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

// The path below TROVWIN, or "" when it is not below it.
std::string relative(const std::string& win, const std::string& path) {
    // The separator check keeps a sibling out: with win "/T/WIN", "/T/WINX/a" has the same prefix
    // but an 'X' where the '/' must be. The root itself also gives "".
    if (path.size() <= win.size() + 1 || path.compare(0, win.size(), win) != 0 || path[win.size()] != '/')
        return "";
    return path.substr(win.size() + 1);
}

bool write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        // An interrupted write is repeated and a short one continues at done; a result of 0 counts
        // as failure, or the loop might not end.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool copy_into(int fd, const NACHZUG_CHANGE& c) {
    if (c.source.empty()) return write_all(fd, c.content);
    int in = open(c.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return false;
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!write_all(fd, std::string(buf, size_t(n)))) {
            ok = false;
            break;
        }
    }
    close(in);
    return ok;
}

// Undoes the changes, last first; false when something could not go back.
bool roll_back(const std::vector<NACHZUG_CHANGE>& changes) {
    // Going backwards removes the files of a new folder before the folder itself, since rmdir
    // needs it empty. A failed step only clears ok; the remaining changes are still undone.
    bool ok = true;
    std::set<std::string> folders;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        const NACHZUG_CHANGE& c = *it;
        folders.insert(parent_of(c.target));
        switch (c.kind) {
        case 'R':
        case 'D':
            // With no kept copy the target was not moved yet, or an earlier pass already put it
            // back, so it stays as it is. This is what lets roll_back run again over the same
            // list.
            if (lexists(c.kept) && rename(c.kept.c_str(), c.target.c_str()) != 0) ok = false;
            if (!c.fresh.empty() && lexists(c.fresh) && unlink(c.fresh.c_str()) != 0) ok = false;
            break;
        case 'N':
            // The new file is either still beside its target or is it.
            if (lexists(c.fresh)) {
                // While the new file still has its side name it was not renamed, so whatever lies
                // at the target is not ours and is left alone.
                if (unlink(c.fresh.c_str()) != 0) ok = false;
            } else {
                struct stat st;
                if (lstat(c.target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(c.target.c_str()) != 0)
                    ok = false;
            }
            break;
        case 'F': {
            struct stat st;
            // A folder that does not exist is no error: the cut-off came before its mkdir. One
            // that still holds something makes rmdir fail and is reported through ok.
            if (lstat(c.target.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && rmdir(c.target.c_str()) != 0)
                ok = false;
            break;
        }
        }
    }
    for (const std::string& f : folders) sync_folder(f);
    return ok;
}

} // namespace

Nachzug_Transaction::Nachzug_Transaction(const std::string& trovtop, const std::string& trovwin,
                                         const std::string& patch)
    : top_(trovtop), win_(trovwin), patch_(patch) {
    // The variable overrides the global for every later run() in this process; text that is not a
    // number gives 0, which means no halt.
    if (const char* halt = getenv("TROV_NACHZUG_HALT_AFTER")) Nachzug_Halt_After = atoi(halt);
}

Nachzug_Transaction::~Nachzug_Transaction() = default;

// The side file sits in the target's own folder, so the later rename stays within one file system.
// Process id and serial keep the names apart, as in "A.EXE.~nachzug-alt1234-4". Nachzug_Recover
// accepts only names with this mark, and folder_total leaves them out of its sum, so the mark must
// stay the same in all three places.
std::string Nachzug_Transaction::side(const std::string& target, const char* kind) {
    char buf[48];
    snprintf(buf, sizeof buf, ".~nachzug-%s%d-%d", kind, (int)getpid(), serial_++);
    return target + buf;
}

void Nachzug_Transaction::replace_file(const std::string& target, const std::string& source,
                                       const std::string& content, unsigned mode) {
    NACHZUG_CHANGE c;
    // The kind is fixed when the change is planned, not when it runs; run() checks again that the
    // target of an 'N' is still free.
    c.kind = lexists(target) ? 'R' : 'N';
    c.target = target;
    c.source = source;
    c.content = content;
    c.mode = mode;
    if (c.kind == 'R') c.kept = side(target, "alt");
    c.fresh = side(target, "neu");
    // A file planned twice (a version file after the patch's own copy):
    // the later content wins, in the earlier place.
    for (NACHZUG_CHANGE& e : changes_)
        if ((e.kind == 'R' || e.kind == 'N') && e.target == target) {
            // The entry keeps its kind and side names. The installer relies on this for VERSION:
            // it reads the planned text, adds its line and plans the file again, and an empty
            // source then makes copy_into use content.
            e.source = source;
            e.content = content;
            e.mode = mode;
            return;
        }
    changes_.push_back(c);
}

void Nachzug_Transaction::delete_file(const std::string& target) {
    // A target that is missing or already has a planned change is passed over, so an earlier plan
    // wins over a later deletion.
    if (!lexists(target) || planned(target)) return;
    NACHZUG_CHANGE c;
    c.kind = 'D';
    c.target = target;
    c.kept = side(target, "alt");
    changes_.push_back(c);
}

// mkdir makes one level only, so a parent has to be planned before its children; copy_tree does so
// by planning each folder before its contents.
void Nachzug_Transaction::make_folder(const std::string& target) {
    if (lexists(target) || planned(target)) return;
    NACHZUG_CHANGE c;
    c.kind = 'F';
    c.target = target;
    changes_.push_back(c);
}

bool Nachzug_Transaction::planned(const std::string& target) const {
    return std::any_of(changes_.begin(), changes_.end(), [&](const NACHZUG_CHANGE& c) { return c.target == target; });
}

bool Nachzug_Transaction::run() {
    const std::string journal = top_ + "/" + NACHZUG_JOURNAL_NAME;
    std::string text = "NACHZUG-JOURNAL 1\nPATCH " + encode(patch_) + "\n";
    for (const NACHZUG_CHANGE& c : changes_) {
        std::string t = relative(win_, c.target);
        // A target outside the program tree ends the run before the journal exists, with nothing
        // touched.
        if (t.empty()) return false;
        // Replacing "EXEC/A B.EXE" writes "R EXEC/A%20B.EXE EXEC/A%20B.EXE.~nachzug-alt1234-4
        // EXEC/A%20B.EXE.~nachzug-neu1234-5".
        text += std::string(1, c.kind) + " " + encode(t) + " " +
                (c.kept.empty() ? std::string("-") : encode(relative(win_, c.kept))) + " " +
                (c.fresh.empty() ? std::string("-") : encode(relative(win_, c.fresh))) + "\n";
    }
    text += "BEREIT\n";
    // The journal is ours alone and locked while the installer works: a
    // start that finds it locked leaves it alone.
    int fd = open(journal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes a journal that is still there block a new installation until Nachzug_Recover
    // has dealt with it.
    if (fd < 0) return false;
    // The list must be on disk before the first change, or a cut-off could leave changes that no
    // journal describes.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !write_all(fd, text) || fsync(fd) != 0) {
        close(fd);
        unlink(journal.c_str());
        return false;
    }
    sync_folder(top_);

    bool ok = true;
    std::set<std::string> folders;
    // This pass only adds folders and side files; no existing file is altered, so a full disk
    // shows up here while the installation is still intact.
    for (const NACHZUG_CHANGE& c : changes_) {
        folders.insert(parent_of(c.target));
        if (c.kind == 'F' && mkdir(c.target.c_str(), 0755) != 0) ok = false;
        if (c.kind == 'F') folders.insert(c.target);
        if (!ok) break;
        if (c.kind != 'R' && c.kind != 'N') continue;
        int out = open(c.fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0) {
            ok = false;
            break;
        }
        // The final mode is set only once the content is complete, and fchmod is not subject to
        // the umask. The fsync comes before the rename, so the target's name cannot come to stand
        // for content that never reached the disk.
        ok = copy_into(out, c) && fchmod(out, c.mode) == 0 && fsync(out) == 0;
        // close is called first in the expression so that the descriptor is released even when ok
        // is already false.
        ok = close(out) == 0 && ok;
        if (!ok) {
            plat_message(stdout, "Fehler beim Kopieren nach: %s\n", c.target.c_str());
            break;
        }
    }
    for (const std::string& f : folders) sync_folder(f);
    // The replacements: from here on only the journal tells the way back.
    int done = 0;
    for (size_t i = 0; ok && i < changes_.size(); ++i) {
        const NACHZUG_CHANGE& c = changes_[i];
        if (c.kind == 'F') continue;
        // Between this rename and the next the target does not exist; a cut-off there is mended
        // from the kept copy.
        if (c.kind == 'R' || c.kind == 'D') ok = rename(c.target.c_str(), c.kept.c_str()) == 0;
        // Something has appeared at the target since planning. Renaming over it would destroy it
        // without a kept copy, so the run fails instead.
        if (ok && c.kind == 'N' && lexists(c.target)) ok = false;
        if (ok && (c.kind == 'R' || c.kind == 'N')) ok = rename(c.fresh.c_str(), c.target.c_str()) == 0;
        if (!ok) plat_message(stdout, "Fehler beim Kopieren nach: %s\n", c.target.c_str());
        // Folders do not count. With the value 2 the process dies after the second file change,
        // leaving journal and side files as a real cut-off would; SIGKILL allows no cleanup.
        if (ok && ++done == Nachzug_Halt_After) {
            for (const std::string& f : folders) sync_folder(f);
            kill(getpid(), SIGKILL);
        }
    }
    if (!ok) {
        roll_back(changes_);
        unlink(journal.c_str());
        sync_folder(top_);
        close(fd);
        return false;
    }
    // The renames must be durable before the closing mark, because recovery answers that mark by
    // deleting the kept copies.
    for (const std::string& f : folders) sync_folder(f);
    // Everything is in place: the closing mark first, then the kept copies
    // and the journal go.
    if (write_all(fd, "FERTIG\n")) fsync(fd);
    for (const NACHZUG_CHANGE& c : changes_)
        if (!c.kept.empty()) unlink(c.kept.c_str());
    unlink(journal.c_str());
    sync_folder(top_);
    close(fd);
    return true;
}

int Nachzug_Recover(const std::string& trovtop, const std::string& trovwin, std::string* patch) {
    if (patch) patch->clear();
    const std::string journal = trovtop + "/" + NACHZUG_JOURNAL_NAME;
    int fd = open(journal.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? NACHZUG_RECOVER_NONE : NACHZUG_RECOVER_FAILED;
    // The lock of a killed installer goes with its process, so getting it here means that nobody
    // is working on this journal any more.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return NACHZUG_RECOVER_BUSY;
    }
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    std::vector<NACHZUG_CHANGE> changes;
    // The 18 characters are the first line with its line end. If they differ, nothing is parsed,
    // the result is NACHZUG_RECOVER_FAILED and the journal stays.
    bool finished = false, sound = text.compare(0, 18, "NACHZUG-JOURNAL 1\n") == 0;
    size_t pos = sound ? 18 : text.size();
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break; // a line cut off while it was written
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Only the complete line counts. If the cut-off fell in the middle of writing it, the
        // changes are rolled back, which still works because run() deletes the kept copies
        // afterwards.
        if (line == "FERTIG") finished = true;
        if (line.compare(0, 6, "PATCH ") == 0 && patch) decode(line.substr(6), *patch);
        if (line.size() < 2 || line[1] != ' ' || !strchr("RNDF", line[0])) continue;
        char t[4096], k[4096], f[4096];
        // Each width leaves room for the terminating zero in its 4096-byte buffer.
        if (line.size() > 3 * 4000 || sscanf(line.c_str() + 2, "%4095s %4095s %4095s", t, k, f) != 3) {
            sound = false;
            continue;
        }
        NACHZUG_CHANGE c;
        c.kind = line[0];
        std::string rt, rk, rf;
        if (!decode(t, rt) || !decode(k, rk) || !decode(f, rf) || rt.empty()) {
            sound = false;
            continue;
        }
        // Only paths inside the program tree, and side files of their own
        // target, are touched.
        const std::string side_mark = rt + ".~nachzug-";
        // For the target "EXEC/A.EXE" a kept copy "EXEC/A.EXE.~nachzug-alt12-0" passes, while
        // "EXEC/B.EXE" or a further '/' after the mark does not. Empty side fields pass.
        if (!plat_path_inside(trovwin, rt) || rt.find("..") != std::string::npos ||
            (!rk.empty() && rk.compare(0, side_mark.size(), side_mark) != 0) ||
            (!rf.empty() && rf.compare(0, side_mark.size(), side_mark) != 0) ||
            rk.find('/', side_mark.size()) != std::string::npos || rf.find('/', side_mark.size()) != std::string::npos) {
            sound = false;
            continue;
        }
        c.target = trovwin + "/" + rt;
        if (!rk.empty()) c.kept = trovwin + "/" + rk;
        if (!rf.empty()) c.fresh = trovwin + "/" + rf;
        changes.push_back(c);
    }
    bool ok = sound;
    if (finished) {
        for (const NACHZUG_CHANGE& c : changes) {
            if (!c.kept.empty() && lexists(c.kept)) unlink(c.kept.c_str());
            if (!c.fresh.empty() && lexists(c.fresh)) unlink(c.fresh.c_str());
        }
    } else {
        // roll_back stands first so that it runs even when some lines were unusable: the readable
        // changes are undone, but the result is still a failure.
        ok = roll_back(changes) && ok;
    }
    // After a failed rollback the journal stays, so the next start tries again.
    if (ok || finished) {
        unlink(journal.c_str());
        sync_folder(trovtop);
    }
    close(fd);
    if (finished) return NACHZUG_RECOVER_FINISHED;
    return ok ? NACHZUG_RECOVER_ROLLED_BACK : NACHZUG_RECOVER_FAILED;
}

std::vector<std::string> Nachzug_Recovery_Lines(int result, const std::string& patch) {
    const std::string name = patch.empty() ? std::string("?") : patch;
    // The literals are split after \x81 because the following 'c' is itself a hex digit and would
    // be read as part of the escape. Results other than these two give no lines.
    if (result == NACHZUG_RECOVER_ROLLED_BACK)
        return {"Eine unterbrochene Patch-Installation", "(" + name + ")",
                "wurde r\x81" "ckg\x84ngig gemacht.", "Die Programme sind wieder im Zustand",
                "vor dieser Installation."};
    if (result == NACHZUG_RECOVER_FAILED)
        return {"Eine unterbrochene Patch-Installation", "(" + name + ")",
                "konnte nicht vollst\x84ndig r\x81" "ckg\x84ngig gemacht werden.",
                "Bitte installieren Sie die Programme neu."};
    return {};
}
