// Error facilities of the collection library.
//
// An error code is 16 bits: the upper four select a registered facility (a
// numbered table of printf formats with a prefix), the lower twelve the
// message. Raising hands the code, a severity and the message arguments to an
// exchangeable handler. The library's own messages are facility 2, prefix
// "TOOLERR: ". The standard handler prints one line on stderr and, unless the
// severity is 1, ends the program with the severity as exit status (3 for
// every library message).
#pragma once
#include <cstdarg>
#include <cstdint>

struct ErrorMessage {
    int32_t severity;   // default severity, used when 2 is raised
    const char* format; // printf format of the message
};

struct ErrorFacility {
    uint16_t number;
    const char* prefix;           // may be null
    const ErrorMessage* messages;
    int count;                    // number of messages
    ErrorFacility* next;          // list link, newest first
};

// What a handler gets. `args` is the raiser's argument list; a handler that
// reads it more than once copies it first (va_copy).
struct ErrorRecord {
    unsigned code;
    int severity;
    va_list* args;
};
using ErrorHandler = int (*)(ErrorRecord* rec);

enum : unsigned {
    TOOLERR_GENERIC = 0x2000,
    TOOLERR_GENFCT = 0x2001,
    TOOLERR_GENCLASS = 0x2002,
    TOOLERR_NOMEM = 0x2003,
    TOOLERR_KINDOF = 0x2004,
    TOOLERR_READ = 0x2005,
    TOOLERR_WRITE = 0x2006,
    TOOLERR_IOORG = 0x2007,
    TOOLERR_NULL = 0x2008,
    TOOLERR_NOTIMPL = 0x2009,
};

// Severity 1 = report and continue, 2 = the message's default, other = exit
// status. While a raise is being handled a further raise answers its code at
// once and does nothing else.
int Raise_Error(unsigned code, int severity, ...);
int Raise_Error_V(unsigned code, int severity, va_list args);

ErrorHandler Set_Error_Handler(ErrorHandler handler); // answers the previous one
int Standard_Error_Handler(ErrorRecord* rec);

void Register_Error_Facility(ErrorFacility* facility);
ErrorFacility* Unregister_Error_Facility(unsigned number);

struct ErrorLookup {
    ErrorFacility* facility;      // null when no facility has the number
    const ErrorMessage* message;  // null when the index lies beyond the table
};
ErrorLookup Find_Error_Message(unsigned code);

int Error_No_Memory();
int Error_Null_Pointer(const char* text);
int Error_Not_Implemented(const char* argument);

// Facility 2 is shared by the class registry, the error facility itself and
// the reference descriptors: registered when the use count goes 0 -> 1,
// removed when it returns to 0.
void Tool_Error_Use();
void Tool_Error_Unuse();
unsigned Tool_Error_Users();
