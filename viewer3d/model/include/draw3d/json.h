// The JSON archive under the document format: a reader that parses the whole
// text into a tree and hands its values out in document order, and a writer
// that streams the same shape of calls into JSON text. Both speak the same
// vocabulary (object, array, key, scalar), so the per-class code reads like a
// description of the file.
//
// The reader never throws: the first error sets a sticky flag, every later
// call does nothing, and the caller asks the flag once at the end. Callers
// therefore preset every target (a failed read leaves it unchanged).
#pragma once

#include <cstdint>
#include <string>

class QVEDraw3dDocument;

enum QVEDraw3dJsonFlags : uint32_t {
    // Writer: emit "classid" instead of "type"/"prim".
    JsonWriteClassId = 1,
    // Reader: resolve "refid"/"toolid" by walking the lists every time, as
    // the model's search does, instead of through the id index built while
    // reading. Both give the same answer; the walk is kept to prove it.
    JsonReadLinearLookups = 0x100,
};

struct QVEDraw3dJsonContext
{
    QVEDraw3dDocument *document = nullptr; // not owned; look-ups search it
    uint32_t flags = 0;
};

class QVEDraw3dJsonReader;

// The receiver of a group stream (QVEDraw3dJsonReader::streamGroups): a
// root array of objects ("groups"), each a "type" string first and then
// one array of elements under the member beginGroup names.
class QVEDraw3dJsonGroupClient
{
public:
    virtual ~QVEDraw3dJsonGroupClient() = default;
    // The member holding the elements of a group of this type (the text up
    // to its first NUL); none: the stream gives up.
    virtual const char *beginGroup(const char *type, size_t length) = 0;
    // One element, the reader standing on it as on a whole text; false:
    // the stream gives up.
    virtual bool element(QVEDraw3dJsonReader &reader) = 0;
};

class QVEDraw3dJsonReader
{
public:
    // Parses text; a syntax error prints "JSON parse error: <text> (<offset>)"
    // to standard output and leaves the reader failed.
    QVEDraw3dJsonReader(const char *text, QVEDraw3dJsonContext *context);
    // Same with an explicit length (the text need not end in NUL).
    QVEDraw3dJsonReader(const char *text, size_t length, QVEDraw3dJsonContext *context);
    // Same, parsing text in place: no string is copied, text is changed and
    // must outlive the reader, and text[length] must be NUL (else, or with
    // a NUL inside, the text is copied as above).
    struct InSitu
    {
    };
    QVEDraw3dJsonReader(InSitu, char *text, size_t length, QVEDraw3dJsonContext *context);
    // A reader without text of its own, for streamGroups.
    struct Stream
    {
    };
    QVEDraw3dJsonReader(Stream, QVEDraw3dJsonContext *context);
    ~QVEDraw3dJsonReader();
    QVEDraw3dJsonReader(const QVEDraw3dJsonReader &) = delete;
    QVEDraw3dJsonReader &operator=(const QVEDraw3dJsonReader &) = delete;

    void beginObject();
    // The three look-ups by name are inline so that the length of a
    // literal name is counted at compile time (every object of a document
    // asks for a dozen names, most of which it does not have: those are
    // answered here, by the name bits of the object the reader stands in).
    bool hasMember(const char *name) const
    {
        if (!name)
            return false;
        const size_t length = std::char_traits<char>::length(name);
        return (m_enteredKeys & (uint64_t(1) << keyBit(name, length))) && hasMember(name, length);
    }
    void key(const char *name) { key(name, name ? std::char_traits<char>::length(name) : 0); }
    // key() when the member is there, in one look-up; false (and nothing
    // changed, the reader not failed) when hasMember() would say false.
    bool optionalKey(const char *name)
    {
        if (!name)
            return false;
        const size_t length = std::char_traits<char>::length(name);
        return (m_enteredKeys & (uint64_t(1) << keyBit(name, length))) && optionalKey(name, length);
    }
    // The same with the name's length given (name not null for these).
    bool hasMember(const char *name, size_t length) const;
    void key(const char *name, size_t length);
    bool optionalKey(const char *name, size_t length);
    // Several optional members of the entered object in one pass over its
    // members, each as optionalKey() and read() take it: the first member
    // of the name, present or not; present but of another kind fails the
    // reader. Texts end at their first NUL (as read() into a string) and
    // point into the parsed text, valid while the reader stands in this
    // object's element. The names are made into a set once (a table from
    // name bit to field), the values are read per object.
    struct Field
    {
        enum Kind : int { Int, Text };
        const char *name;
        Kind kind;
    };
    struct FieldSet
    {
        // At most 16 fields.
        FieldSet(const Field *fields, size_t count);
        const Field *fields;
        size_t count;
        uint64_t mask = 0;
        // The field of each name bit, -1 for none; shared bits: -2, the
        // fields are then compared one by one.
        signed char slot[64];
        size_t lengths[16];
    };
    struct FieldValue
    {
        bool present = false;
        int number = 0;
        const char *text = nullptr;
        size_t textLength = 0;
    };
    // values: one per field of the set, all reset first.
    void readFields(const FieldSet &set, FieldValue *values);
    // beginObject() and readFields() in one pass over the object's members.
    void beginObject(const FieldSet &set, FieldValue *values);
    void beginArray(unsigned &count);
    void endObject();
    void endArray();
    void read(int &out);
    void read(double &out);
    void read(std::string &out);
    void read(bool &out);
    void read(unsigned &out);

    // One pass over text without a tree of the whole: only the elements
    // being read are held, each as a small tree of its own, and this reader
    // stands on one while client.element runs. The text is parsed in place
    // (changed, whatever the outcome); text[length] must be its only NUL.
    // True when the whole text was parsed, had the layout of a group stream
    // ("type" first, then the list, nothing else), and every call of the
    // client agreed. Prints nothing: on false the caller reads the original
    // text again with a reader of the whole, which reports what is wrong.
    // With two threads the text is parsed on a second one, a few hundred
    // elements ahead of the client; the client sees the same calls, on the
    // caller's thread, either way.
    enum class Threads { One, Two };
    bool streamGroups(char *text, size_t length, QVEDraw3dJsonGroupClient &client, Threads threads = Threads::One);

    // The bit of a member name among the 64 of an object's name mask.
    static constexpr unsigned keyBit(const char *name, size_t length)
    {
        return length == 0 ? 0u
                           : static_cast<unsigned>((length << 3) ^ static_cast<unsigned char>(name[0]) ^
                                                   (static_cast<unsigned>(static_cast<unsigned char>(name[length - 1])) << 1)) &
                                 63u;
    }

    bool failed() const { return m_failed; }
    // Marks the read as failed from outside (format rules of the caller).
    void fail() { m_failed = true; }
    QVEDraw3dJsonContext *context() const { return m_context; }

    // The parse error code and offset (0 and 0 without a parse error).
    unsigned parseErrorCode() const { return m_parseCode; }
    size_t parseErrorOffset() const { return m_parseOffset; }
    // Number of frames on the value stack (tests and nesting checks).
    size_t depth() const;

private:
    struct Dom;
    struct Frame;
    struct Stack;
    friend class QVEDraw3dJsonGroupStream;
    // Stands the reader on a value of a group stream (not failed before).
    void standOn(const void *value);

    void parse(const char *text, size_t length, char *inSitu);
    void beginObjectFields(const FieldSet *set, FieldValue *values);
    // The top frame when it is an object (or an array) not entered yet;
    // none, and the reader failed, otherwise.
    Frame *unenteredTop(bool object);
    // The top frame's value when it is a scalar the caller may take; none otherwise.
    const void *scalarTop();
    void advance();

    QVEDraw3dJsonContext *m_context = nullptr;
    // The name mask of the object the reader stands in (entered, on top of
    // the stack); none (0) anywhere else.
    uint64_t m_enteredKeys = 0;
    Dom *m_dom = nullptr;
    Stack *m_stack = nullptr;
    bool m_failed = false;
    unsigned m_parseCode = 0;
    size_t m_parseOffset = 0;
};

struct QVEDraw3dJsonWriteOptions
{
    bool pretty = true;
    unsigned indent = 4;
    unsigned maxDecimalPlaces = 324; // unlimited: the shortest exact form
    uint32_t flags = 0;
};

class QVEDraw3dJsonWriter
{
public:
    QVEDraw3dJsonWriter(const QVEDraw3dJsonWriteOptions &options, QVEDraw3dJsonContext *context);
    ~QVEDraw3dJsonWriter();
    QVEDraw3dJsonWriter(const QVEDraw3dJsonWriter &) = delete;
    QVEDraw3dJsonWriter &operator=(const QVEDraw3dJsonWriter &) = delete;

    void beginObject();
    void endObject();
    void beginArray(unsigned &count);
    void endArray();
    void key(const char *name);
    void write(int value);
    void write(double value);
    void write(const std::string &value);
    void write(bool value);
    void write(unsigned value);
    void writeNull();

    const char *text() const;
    size_t size() const;
    // False once any call was refused (a NaN or infinite number, a call out
    // of place): the text is then not valid JSON and must not be used.
    bool ok() const { return m_ok; }
    QVEDraw3dJsonContext *context() const { return m_context; }

private:
    struct Impl;
    QVEDraw3dJsonContext *m_context = nullptr;
    Impl *m_impl = nullptr;
    bool m_ok = true;
};
