// kvlprint: hands print lists to the print manager from the command line,
// and shows what it knows of its devices.
//
//   kvlprint [-v|-c] [-f FLAGS] [-i ID] [-2 SECOND]... TITLE FILE...
//       print (view -v, check -c) through the entry point the options
//       match; TITLE "-" stands for none. Prints the result (1 when the
//       spool file was written, else 0).
//   kvlprint -l [-k CAPACITY]
//       the device list DEVICES.KVL in DRAM: status, count, one line a device
//   kvlprint -q REQUEST
//       a device query: its integers, reals and texts
//
// The program has no frame: questions and notices are message boxes (on the
// headless display: standard error, answered from TROVANSWER).
#include "qvekvlprint.h"

#include "plat/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Maps command line options to the Quick_KVL entry points and prints what they return. main
// collects the options first, then chooses the call by action, by the number of files and by the
// most specific option given. The device list and the device query branch off inside the option
// loop and end the program with their own status. Wrong calls end in usage with status 2.
int usage() {
    std::fprintf(stderr, "kvlprint [-v|-c] [-f FLAGS] [-i ID] [-2 SECOND]... TITLE FILE...\n"
                         "kvlprint -l [-k CAPACITY]\n"
                         "kvlprint -q REQUEST\n");
    return 2;
}

// Base 0 lets strtol read the usual prefixes: 0x10 gives 16 and 010 gives 8. The whole text has to
// be a number, so an empty string and 12x are both refused. *v is written even then, so callers
// must look at the result first.
bool number(const char* s, long* v) {
    char* end = nullptr;
    *v = std::strtol(s, &end, 0);
    return end && end != s && !*end;
}

void out(const std::string& cp850) { plat_write_data(stdout, cp850); }

// A capacity below 0 or above 64 becomes 64, the number of rows the buffers hold; main passes -1
// when no capacity was given.
int list_devices(int capacity) {
    const int kMax = 64;
    if (capacity < 0 || capacity > kMax) capacity = kMax;
    // The buffers take about 17 KB, which static storage keeps off the stack. It also starts them
    // at zero.
    static int32_t ints[kMax][6];
    static double doubles[kMax][6];
    static char names[kMax][2][100];
    // The library call takes tables of row pointers, not two-dimensional arrays, so each row's
    // address is entered here. Names need one level more: tpp[i] points to the pair tp[i], and
    // that to the two buffers.
    int32_t* ip[kMax];
    double* dp[kMax];
    char* tp[kMax][2];
    char** tpp[kMax];
    for (int i = 0; i < kMax; ++i) {
        ip[i] = ints[i];
        dp[i] = doubles[i];
        tp[i][0] = names[i][0];
        tp[i][1] = names[i][1];
        tpp[i] = tp[i];
    }
    // One byte less than each buffer holds is offered, so the final zero byte stays as a
    // terminator.
    const int sizes[2] = {99, 99};
    // With -1 as the start value, a status left unset gives exit status 1, and a count left unset
    // lists no device.
    int32_t status = -1, count = -1;
    Quick_KVL_Device_List_Infos(&status, &count, ip, 6, dp, 6, tpp, sizes, 2, capacity);
    std::string s;
    plat_appendf(s, "status %d count %d\n", status, count);
    // Both limits are needed: with a capacity of 2 and a reported count of 5, the heading says 5
    // but only two rows may be read.
    for (int i = 0; i < count && i < capacity; ++i) {
        plat_appendf(s, "%d: \"%s\" \"%s\" number %d kind %d third %d second %d class %d marker %d", i, names[i][0],
                     names[i][1], ints[i][0], ints[i][1], ints[i][2], ints[i][3], ints[i][4], ints[i][5]);
        plat_appendf(s, " paper %.1f x %.1f margins %.1f %.1f %.1f %.1f\n", doubles[i][0], doubles[i][1],
                     doubles[i][2], doubles[i][3], doubles[i][4], doubles[i][5]);
    }
    out(s);
    return status == 0 ? 0 : 1;
}

// The first integer doubles as the status: the exit status is 0 only when it is 0.
int query(long request) {
    int32_t ints[16];
    double doubles[8];
    char a[100], b[100];
    char* texts[2] = {a, b};
    const int sizes[2] = {100, 100};
    Quick_KVL_Device_Infos(int32_t(request), ints, 16, doubles, 8, texts, sizes, 2);
    std::string s = "ints";
    for (int32_t v : ints) plat_appendf(s, " %d", v);
    s += "\ndoubles";
    for (double v : doubles) plat_appendf(s, " %.2f", v);
    plat_appendf(s, "\ntexts \"%s\" \"%s\"\n", a, b);
    out(s);
    return ints[0] == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // 0 prints, 1 views and 2 checks; when both -v and -c are given, the later one wins.
    int type = 0;
    bool have_flags = false, have_id = false;
    long flags = 0, id = 0;
    std::vector<const char*> seconds;
    int i = 1;
    // A lone dash ends the options as any plain word does, which lets it stand for an empty TITLE:
    // in "-v - a.kvl" the loop stops at the second argument.
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
        std::string o = argv[i];
        if (o == "-v") type = 1;
        else if (o == "-c") type = 2;
        else if (o == "-l") {
            long cap = -1;
            if (i + 2 < argc && std::string(argv[i + 1]) == "-k" && !number(argv[i + 2], &cap)) return usage();
            return list_devices(int(cap));
        } else if (o == "-q") {
            long r;
            if (i + 1 >= argc || !number(argv[i + 1], &r)) return usage();
            return query(r);
        } else if ((o == "-f" || o == "-i" || o == "-2") && i + 1 < argc) {
            const char* v = argv[++i];
            if (o == "-2") {
                // The shortest entry points have no parameter for a second file, so -2 alone
                // already has to select the Ex form, with flags 0.
                seconds.push_back(v);
                have_flags = true;
            } else if (o == "-f") {
                if (!number(v, &flags)) return usage();
                have_flags = true;
            } else {
                if (!number(v, &id)) return usage();
                have_id = true;
            }
        } else {
            return usage();
        }
    }
    // At least two arguments must remain, the title and one file; files is therefore never empty
    // below.
    if (argc - i < 2) return usage();
    const char* title = std::strcmp(argv[i], "-") == 0 ? nullptr : argv[i];
    std::vector<const char*> files(argv + i + 1, argv + argc);
    const int n = int(files.size());
    // Second files are matched to the files by position, so there must be one for each file or
    // none at all.
    if (!seconds.empty() && int(seconds.size()) != n) return usage();
    const char* second = seconds.empty() ? nullptr : seconds[0];
    const char* const* secs = seconds.empty() ? nullptr : seconds.data();
    const char* const* names = files.data();
    int r = 0;
    // An id goes before flags, and flags before the plain call. For example "-2 b -i 5 T a"
    // becomes Quick_KVL_Print_ID with title T, file a, second file b, flags 0 and id 5.
    // Quick_KVL_Check_ID takes just title, file and id.
    if (n == 1) {
        const char* f = files[0];
        if (type == 0) r = have_id ? Quick_KVL_Print_ID(title, f, second, flags, id)
                           : have_flags ? Quick_KVL_Print_Ex(title, f, second, flags)
                                        : Quick_KVL_Print(title, f);
        else if (type == 1) r = have_id ? Quick_KVL_View_ID(title, f, second, flags, id)
                                : have_flags ? Quick_KVL_View_Ex(title, f, second, flags)
                                             : Quick_KVL_View(title, f);
        else r = have_id ? Quick_KVL_Check_ID(title, f, id)
                 : have_flags ? Quick_KVL_Check_Ex(title, f, second, flags)
                              : Quick_KVL_Check(title, f);
    } else {
        if (type == 0) r = have_id ? Quick_KVL_Files_Print_ID(title, names, secs, n, nullptr, flags, id)
                           : have_flags ? Quick_KVL_Files_Print_Ex(title, names, secs, n, flags)
                                        : Quick_KVL_Files_Print(title, names, n);
        else if (type == 1) r = have_id ? Quick_KVL_Files_View_ID(title, names, secs, n, nullptr, flags, id)
                                : have_flags ? Quick_KVL_Files_View_Ex(title, names, secs, n, flags)
                                             : Quick_KVL_Files_View(title, names, n);
        else r = have_id ? Quick_KVL_Files_Check_ID(title, names, secs, n, nullptr, flags, id)
                 : have_flags ? Quick_KVL_Files_Check_Ex(title, names, secs, n, flags)
                              : Quick_KVL_Files_Check(title, names, n);
    }
    // The library's result is reported on standard output only. The exit status is 0 even for a
    // result of 0, so scripts have to read the printed number.
    std::printf("%d\n", r);
    return 0;
}
