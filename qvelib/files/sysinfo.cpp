// System information and the DOS critical-error flags.
#include "qvesysinfo.h"

#include <plat/sysinfo.h>
#include <plat/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Longest name kept, without its terminator. set_name cannot see how large its target is, so a
// buffer given to it, including the one a caller passes to QVEOSInfoFromVersion, must hold 228
// bytes.
constexpr size_t kNameMax = 227;

char os_name[kNameMax + 1];
int32_t os_kind = 0;
bool os_known = false;

bool crit_init = false;
int32_t crit_error = 0;

// Ends at the first difference or at a terminator common to both, so a text shorter than n is not
// read past its end.
int strnicmp_ascii(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int x = plat_cp850_tolower(static_cast<unsigned char>(a[i]));
        int y = plat_cp850_tolower(static_cast<unsigned char>(b[i]));
        if (x != y || !x) return x - y;
    }
    return 0;
}

void set_name(char* name, const char* text)
{
    std::snprintf(name, kNameMax + 1, "%s", text);
}

} // namespace

int32_t QVEOSInfoFromVersion(int available, int major, int minor, int platform, const char* product,
                             const char* service_pack, char* name)
{
    // Stays in place for versions that get no name below, such as 5.3 or 3.1.
    set_name(name, "????");
    if (!available) return QVE_OS_KIND_UNKNOWN;
    // From 6.2 on the product name wins, and the service pack is then not appended. Without a
    // product, 6.3 falls through to "Windows 8.1" and 10.0 to "Nachfolger Windows 8".
    if (major > 6 || (major == 6 && minor >= 2)) {
        if (product && *product) {
            // The product name as read into a 100-byte buffer.
            char buf[100];
            std::snprintf(buf, sizeof buf, "%s", product);
            const char* p = buf;
            if (strnicmp_ascii(p, "Microsoft ", 10) == 0) p += 10;
            set_name(name, p);
            return QVE_OS_KIND_CURRENT;
        }
    }
    int32_t kind;
    if (major > 6) {
        set_name(name, "Nachfolger Windows 8");
        kind = QVE_OS_KIND_SUCCESSOR;
    } else if (major == 6) {
        static const char* const names[] = {"Windows Vista", "Windows 7", "Windows 8", "Windows 8.1"};
        set_name(name, minor >= 0 && minor <= 3 ? names[minor] : "Windows Vista");
        kind = QVE_OS_KIND_CURRENT;
    } else if (major == 5) {
        if (minor == 0) set_name(name, "Windows 2000");
        if (minor == 1) set_name(name, "Windows XP");
        if (minor == 2) set_name(name, "Windows Server 2003");
        kind = QVE_OS_KIND_NT;
    } else if (major == 4 && platform == 1) {
        if (minor == 0) set_name(name, "Windows 95");
        if (minor == 10) set_name(name, "Windows 98");
        if (minor == 90) set_name(name, "Windows ME");
        kind = QVE_OS_KIND_9X;
    } else if (major == 4 && platform == 2) {
        set_name(name, "Windows NT");
        kind = QVE_OS_KIND_NT;
    } else {
        kind = QVE_OS_KIND_OLD;
    }
    if (service_pack && *service_pack) {
        // Joined in a separate string because snprintf must not read from the buffer it writes to.
        std::string s = std::string(name) + " (" + service_pack + ")";
        set_name(name, s.c_str());
    }
    return kind;
}

int QVEOSInfo(QVE_OS_INFO* info)
{
    if (!info) return 0;
    if (!os_known) {
        PLAT_OS_VERSION v;
        bool ok = plat_os_version(&v);
        std::string product = plat_utf8_to_cp850(v.product);
        os_kind = QVEOSInfoFromVersion(ok, v.major, v.minor, 2, product.c_str(), nullptr, os_name);
        os_known = true;
    }
    info->kind = os_kind;
    // Points into the static buffer, so the caller must not free it.
    info->name = os_name;
    return 1;
}

uint32_t Available_Extended_Memory(void)
{
    uint64_t avail = 0, swap = 0;
    plat_memory_status(&avail, &swap);
    // The larger of the two amounts, not their sum, capped at 32 bits: 8 GiB is reported as
    // 4294967295.
    return static_cast<uint32_t>(std::min<uint64_t>(std::max(avail, swap), UINT32_MAX));
}

int initDOSCritErr(void)
{
    if (crit_init) return 1;
    crit_init = true;
    crit_error = 0;
    return 0;
}

int clearDOSCritErr(void)
{
    // The result tells whether the flags were already set up before this call, as with
    // initDOSCritErr.
    int was = crit_init ? 1 : 0;
    crit_error = 0;
    crit_init = true;
    return was;
}

DOS_CRIT_ERR* getDOSCritErr(void)
{
    if (!crit_init) {
        initDOSCritErr();
        return nullptr;
    }
    // Nothing on this system records a critical error.
    return nullptr;
}
