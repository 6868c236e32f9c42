// Error facilities and the standard handler.
#include "cltn/error.h"
#include "cltn/cltn.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A message's place in the array is the low 12 bits of its code, so moving an entry changes its
// code. Code 0x2003 is facility 2, entry 3, the out-of-memory text. The caller's arguments must
// fit the format: entry 4 needs two strings.
const ErrorMessage tool_messages[] = {
    {3, "[GENERIC] Fehler Nr. %d in Datei %s, Zeile %d; %s"},
    {3, "[GENFCT] Fehler in Funktion %s; %s"},
    {3, "[GENCLASS] Fehler in Klasse %s; %s"},
    {3, "[NOMEM] Nicht genuegend Speicher."},
    {3, "[KINDOF] %s ist keine Subklasse von %s."},
    {3, "[READ] Fehler beim Lesen von Datei %s."},
    {3, "[WRITE] Fehler beim Schreiben auf Datei %s."},
    {3, "[IOORG] Fehler in der Organisation der Datei %s."},
    {3, "[NULL] Unzulaessiger Null-Pointer: %s"},
    {3, "[NOTIMPL] Nicht implementiert: %s"},
};

ErrorFacility tool_facility = {2, "TOOLERR: ", tool_messages,
                               int(sizeof tool_messages / sizeof tool_messages[0]), nullptr};

ErrorFacility* facilities = nullptr;
ErrorHandler handler = Standard_Error_Handler;
// Set while a handler runs. An error raised inside the handler gets its code back at once instead
// of recursing. It stays set when the handler leaves through std::exit, so errors during the exit
// are not reported again.
unsigned char raising = 0;
uint16_t tool_users = 0;

[[noreturn]] void end_program(int status)
{
    std::fflush(stderr);
    std::exit(status);
}

} // namespace

int Standard_Error_Handler(ErrorRecord* rec)
{
    if (rec->code == 0)
        return 0;
    ErrorLookup found = Find_Error_Message(rec->code);
    if (!found.facility) {
        std::fprintf(stderr, "Fehler %u.\n", rec->code);
        end_program(3);
    }
    if (!found.message) {
        if (found.facility->prefix)
            std::fputs(found.facility->prefix, stderr);
        std::fprintf(stderr, "Fehler %u.\n", rec->code);
        end_program(3);
    }
    if (found.facility->prefix)
        std::fputs(found.facility->prefix, stderr);
    va_list copy;
    va_copy(copy, *rec->args);
    std::vfprintf(stderr, found.message->format, copy);
    va_end(copy);
    std::fputc('\n', stderr);
    // Severity 2 means the message's own: Error_No_Memory passes 2 and the tool messages all carry
    // 3, so the program ends with status 3. Severity 1 prints and answers the code; another value
    // becomes the exit status.
    int severity = rec->severity == 2 ? found.message->severity : rec->severity;
    if (severity == 1) {
        std::fflush(stderr);
        return int(rec->code);
    }
    end_program(severity);
}

int Raise_Error_V(unsigned code, int severity, va_list args)
{
    Cltn_Startup();
    if (raising)
        return int(code);
    raising = 1;
    va_list copy;
    // A va_list may be an array type, which decays to a pointer as a parameter, so &args could
    // have the wrong type. The local copy has an address that fits ErrorRecord.
    va_copy(copy, args);
    ErrorRecord rec{code, severity, &copy};
    int answer = handler(&rec);
    va_end(copy);
    raising = 0;
    return answer;
}

int Raise_Error(unsigned code, int severity, ...)
{
    va_list args;
    va_start(args, severity);
    int answer = Raise_Error_V(code, severity, args);
    va_end(args);
    return answer;
}

ErrorHandler Set_Error_Handler(ErrorHandler h)
{
    ErrorHandler old = handler;
    // Null brings the standard handler back, so Raise_Error_V can call handler without a test.
    handler = h ? h : Standard_Error_Handler;
    return old;
}

void Register_Error_Facility(ErrorFacility* facility)
{
    if (!facility)
        return;
    // The facility itself is linked, newest first, so it must outlive its registration. It must
    // not be in the list already, because its next is overwritten.
    facility->next = facilities;
    facilities = facility;
}

ErrorFacility* Unregister_Error_Facility(unsigned number)
{
    for (ErrorFacility** link = &facilities; *link; link = &(*link)->next) {
        if ((*link)->number == number) {
            ErrorFacility* found = *link;
            *link = found->next;
            found->next = nullptr;
            return found;
        }
    }
    return nullptr;
}

ErrorLookup Find_Error_Message(unsigned code)
{
    ErrorLookup out{nullptr, nullptr};
    unsigned number = (code & 0xFFFF) >> 12;
    for (ErrorFacility* f = facilities; f; f = f->next) {
        if (f->number == number) {
            out.facility = f;
            break;
        }
    }
    unsigned index = code & 0xFFF;
    // A facility without this entry is still answered, so the handler can print its prefix before
    // the bare number.
    if (out.facility && int(index) < out.facility->count)
        out.message = &out.facility->messages[index];
    return out;
}

int Error_No_Memory() { return Raise_Error(TOOLERR_NOMEM, 2); }
int Error_Null_Pointer(const char* text) { return Raise_Error(TOOLERR_NULL, 2, text); }
int Error_Not_Implemented(const char* argument) { return Raise_Error(TOOLERR_NOTIMPL, 2, argument); }

void Tool_Error_Use()
{
    // The first user links and the last one unlinks, which keeps tool_facility from entering the
    // list twice.
    if (tool_users++ == 0)
        Register_Error_Facility(&tool_facility);
}

void Tool_Error_Unuse()
{
    if (tool_users == 0)
        return;
    if (--tool_users == 0)
        Unregister_Error_Facility(tool_facility.number);
}

unsigned Tool_Error_Users() { return tool_users; }
