// Object-id contexts: table stacks, registration, and writing and reading
// references in both streams; the stored forms of RefHandle.
#include "cltn/context.h"
#include "cltn/cltn.h"
#include "cltn/objstream.h"

#include <plat/path.h>
#include <qvetreeio.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

namespace {

// One slot per kind of context, null until a Set function fills it. The transfer functions at the
// end of the file go through whatever is installed here, so code deep inside an object's own write
// or read reaches the shared ids without being handed a context.
ThingStoreContext* thing_store = nullptr;
ThingLoadContext* thing_load = nullptr;
RefStoreContext* ref_store = nullptr;
RefLoadContext* ref_load = nullptr;

template <class Table>
void delete_table(void* e)
{
    delete static_cast<Table*>(e);
}

// Maps a table type to its entry in stack_funcs at compile time. The numbers must match the order
// in Contexts_Startup: with 0 and 1 exchanged, a ThingObjIDHash would be deleted as an
// ObjIDThingHash.
template <class Table> struct StackSlot;
template <> struct StackSlot<ThingObjIDHash> { static constexpr int index = 0; };
template <> struct StackSlot<ObjIDThingHash> { static constexpr int index = 1; };
template <> struct StackSlot<RefObjIDHash> { static constexpr int index = 2; };
template <> struct StackSlot<ObjIDRefHash> { static constexpr int index = 3; };

ElemFuncs stack_funcs[4];

template <class Table>
const ElemFuncs* stack_funcs_of()
{
    Cltn_Startup();
    return &stack_funcs[StackSlot<Table>::index];
}

template <class T>
T* swap_slot(T*& slot, T* context)
{
    T* old = slot;
    slot = context;
    return old;
}

// Clears the slot only when the dying context is still the installed one. If A was replaced by B,
// destroying A must leave B in place; destroying B leaves the slot null and does not bring A back.
template <class T>
void leave_slot(T*& slot, T* context)
{
    if (slot == context)
        slot = nullptr;
}

} // namespace

void Contexts_Startup()
{
    Make_Elem_Funcs(&stack_funcs[0], nullptr, {Elem_Pair(ELEM_DISPOSE, &delete_table<ThingObjIDHash>), Elem_Pairs_End});
    Make_Elem_Funcs(&stack_funcs[1], nullptr, {Elem_Pair(ELEM_DISPOSE, &delete_table<ObjIDThingHash>), Elem_Pairs_End});
    Make_Elem_Funcs(&stack_funcs[2], nullptr, {Elem_Pair(ELEM_DISPOSE, &delete_table<RefObjIDHash>), Elem_Pairs_End});
    Make_Elem_Funcs(&stack_funcs[3], nullptr, {Elem_Pair(ELEM_DISPOSE, &delete_table<ObjIDRefHash>), Elem_Pairs_End});
}

ThingStoreContext* Set_Thing_Store_Context(ThingStoreContext* c) { return swap_slot(thing_store, c); }
ThingLoadContext* Set_Thing_Load_Context(ThingLoadContext* c) { return swap_slot(thing_load, c); }
RefStoreContext* Set_Ref_Store_Context(RefStoreContext* c) { return swap_slot(ref_store, c); }
RefLoadContext* Set_Ref_Load_Context(RefLoadContext* c) { return swap_slot(ref_load, c); }
ThingStoreContext* Current_Thing_Store_Context() { return thing_store; }
ThingLoadContext* Current_Thing_Load_Context() { return thing_load; }
RefStoreContext* Current_Ref_Store_Context() { return ref_store; }
RefLoadContext* Current_Ref_Load_Context() { return ref_load; }

// ---- the table stack ----

template <class Table>
IdTableStack<Table>::IdTableStack() : stack(stack_funcs_of<Table>()), current(nullptr)
{
    PushTable();
}

template <class Table>
bool IdTableStack<Table>::PushTable()
{
    auto* table = new Table;
    // A refused table is not owned by the stack and is deleted here; current still names the old
    // top, so the context stays usable.
    if (!stack.AddLast(table)) {
        delete table;
        return false;
    }
    current = table;
    return true;
}

template <class Table>
bool IdTableStack<Table>::PopTable()
{
    // The bottom table stays, so current is left pointing at a live table. Popping drops the ids
    // registered since the matching PushTable.
    if (stack.Count() <= 1)
        return false;
    stack.RemoveLast();
    current = static_cast<Table*>(stack.Last());
    return true;
}

template <class Table>
void* IdTableStack<Table>::lookup(const void* key)
{
    // Goes from the newest table down, so a key registered after a PushTable hides the same key in
    // an older table. With tables 0, 1 and 2 the order is 2, 1, 0.
    for (int i = stack.Count() - 1; i >= 0; --i)
        if (void* pair = static_cast<Table*>(stack.At(i))->Find(key))
            return pair;
    return nullptr;
}

template <class Table>
bool IdTableStack<Table>::addPair(void* pair)
{
    // Only the top table is asked, so a key that an older table holds can be added again. The pair
    // belongs to this function: without a table, or when the table refuses it, the pair is
    // disposed of here and callers do not free it.
    if (current && current->Add(pair))
        return true;
    Table::Funcs()->Dispose(pair);
    return false;
}

template class IdTableStack<ThingObjIDHash>;
template class IdTableStack<ObjIDThingHash>;
template class IdTableStack<RefObjIDHash>;
template class IdTableStack<ObjIDRefHash>;

// ---- reading the reference forms ----

namespace {

// The mark and the number of a reference. A digit mark is put back when
// asked (the number then starts with it). False, with the bad state set,
// when either cannot be read or the number is negative.
bool read_mark(std::istream& in, bool put_back_digit, char& mark, int32_t& n)
{
    char c = 0;
    if (!(in >> c)) {
        in.setstate(std::ios::badbit);
        return false;
    }
    // With the digit put back, "12" gives mark '1' and number 12; without it, mark '1' and number
    // 2. A digit matches no case in the readers, so both ways end in the bad state.
    if (put_back_digit && c >= '0' && c <= '9')
        in.unget();
    in >> n;
    // Extraction that meets no number or one too large sets failbit; it is raised to badbit, the
    // state used here for a broken reference.
    if (in.fail() || n < 0) {
        in.setstate(std::ios::badbit);
        return false;
    }
    mark = c;
    return true;
}

bool read_mark(std::streambuf& in, uint8_t& mark, int32_t& n)
{
    if (!Obj_Read_Byte(in, mark) || !Obj_Read_Int(in, n) || n < 0) {
        Obj_Stream_Fail();
        return false;
    }
    return true;
}

// Characters up to the next ':' (left in the stream), at most max.
std::string read_field(std::istream& in, size_t max)
{
    std::string field;
    // A field that reaches max leaves the next character unread, so the caller's test for ':'
    // rejects a longer one: a path of 99 characters passes, one of 100 does not. A field cannot
    // itself hold a ':'.
    while (field.size() < max) {
        int c = in.peek();
        if (c == std::char_traits<char>::eof() || c == ':')
            break;
        field += char(in.get());
    }
    return field;
}

// One line up to its '\n'; only its first 99 characters are kept. False at
// the end of the file or on a read failure.
bool read_line(std::istream& in, std::string& line)
{
    line.clear();
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < 99)
            line += char(c);
    }
    return any && !in.bad();
}

// The rest of an external reference after its number, ":path:key:": opens
// the file and leaves it after the line "#key". Only regular files are
// opened: a device or pipe could keep the key search reading forever.
bool open_external(std::istream& in, std::ifstream& file)
{
    if (in.get() != ':')
        return false;
    std::string path = read_field(in, 99);
    if (in.get() != ':')
        return false;
    // 98 characters plus the '#' in front make 99, the most that read_line keeps of a line, so
    // even the longest key can match.
    std::string key = read_field(in, 98);
    if (in.get() != ':' || path.empty() || key.empty())
        return false;
    if (!tioExist(path.c_str()))
        return false;
    std::string native = plat_native(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return false;
    file.open(native, std::ios::binary);
    if (!file.is_open())
        return false;
    std::string want = "#" + key, line;
    // The search ends at the first empty line, so the key has to stand above it. Only the start of
    // a line is compared, so a '\r' that binary mode leaves at the line's end does not spoil a
    // match.
    while (read_line(file, line)) {
        if (line.empty())
            return false;
        if (line.compare(0, want.size(), want) == 0)
            return true;
    }
    return false;
}

// A definition of id from a text stream: the object is registered in the
// current table (a refused one sets the bad state) and answered either way.
Thing* define_thing(ThingLoadContext& c, std::istream& in, ObjID id)
{
    if (!c.current)
        return nullptr;
    Thing* object = Read_Thing_Text(in);
    if (!object)
        return nullptr;
    if (!c.Register(id, object))
        in.setstate(std::ios::badbit);
    return object;
}

// A plain object from an object stream; a half-read one is destroyed.
Thing* read_whole_object(std::streambuf& in)
{
    Thing* object = Read_Thing_Object(in);
    if (object && !Obj_Stream_Ok()) {
        delete object;
        return nullptr;
    }
    return object;
}

// The descriptor the maker makes for an object just read; without a maker
// there is no descriptor and the object goes.
RefHandle make_ref(RefLoadContext& c, Thing* object)
{
    if (!object)
        return RefHandle();
    if (!c.maker.desc) {
        delete object;
        return RefHandle();
    }
    return RefHandle(c.maker.desc->MakeRef(object));
}

RefHandle define_ref(RefLoadContext& c, std::istream& in, ObjID id)
{
    if (!c.current)
        return RefHandle();
    Thing* object = Read_Thing_Text(in);
    if (!object)
        return RefHandle();
    RefHandle ref = make_ref(c, object);
    if (!c.Register(id, ref))
        in.setstate(std::ios::badbit);
    return ref;
}

} // namespace

// ---- ThingStoreContext ----

ThingStoreContext::~ThingStoreContext() { leave_slot(thing_store, this); }

bool ThingStoreContext::Register(Thing* object, ObjID id)
{
    // Ids start at 1, because the readers take 0 after '&' or '#' for null.
    if (id <= 0)
        return false;
    // Keeps nextId at the highest id seen, so IdOf cannot hand out a number chosen by a caller:
    // with nextId at 3, Register(object, 10) makes the next new id 11.
    if (id > nextId)
        nextId = id;
    return addPair(new ObjIDThing{id, object});
}

// Only the current table is searched. nextId is not lowered, so IdOf does not give the freed id to
// another object.
bool ThingStoreContext::Unregister(Thing* object) { return current && current->Remove(object); }

// Asking uses up a number: two calls for the same unknown object give two ids. The caller has to
// register the answer, as WriteRef does, for the object to be known next time.
ObjID ThingStoreContext::IdOf(Thing* object, bool* known)
{
    if (auto* pair = static_cast<ObjIDThing*>(lookup(object))) {
        *known = true;
        return pair->id;
    }
    *known = false;
    return ++nextId;
}

void ThingStoreContext::WriteRef(std::ostream& out, Thing* object)
{
    bool known = false;
    ObjID id = IdOf(object, &known);
    if (known) {
        out << '#' << id << '\n';
        return;
    }
    // Registered before the object is written: if the object leads back to itself through this
    // context, the inner reference finds the id and becomes '#', and the recursion ends.
    if (!Register(object, id))
        out.setstate(std::ios::badbit);
    out << '&' << id << '\n';
    Write_Thing_Text(out, object);
}

// Uses the same marks as the text form, with the id as an integer and no line ends. A refused
// registration fails the stream, but the calls that write the record are still made.
void ThingStoreContext::WriteRef(std::streambuf& out, Thing* object)
{
    bool known = false;
    ObjID id = IdOf(object, &known);
    if (known) {
        Obj_Write_Byte(out, '#');
        Obj_Write_Int(out, id);
        return;
    }
    if (!Register(object, id))
        Obj_Stream_Fail();
    Obj_Write_Byte(out, '&');
    Obj_Write_Int(out, id);
    Write_Thing_Object(out, object);
}

// ---- ThingLoadContext ----

ThingLoadContext::~ThingLoadContext() { leave_slot(thing_load, this); }

bool ThingLoadContext::Register(ObjID id, Thing* object) { return addPair(new ObjIDThing{id, object}); }

bool ThingLoadContext::Unregister(ObjID id) { return current && current->Remove(&id); }

Thing* ThingLoadContext::ObjectOf(ObjID id)
{
    auto* pair = static_cast<ObjIDThing*>(lookup(&id));
    return pair ? pair->object : nullptr;
}

// The mark picks the form: '&' defines an id, '#' repeats one, '*' is an object without an id, ':'
// names an object in another file. The number is read before the choice, so '*' needs one too,
// though it is ignored. Id 0 after '&' or '#' answers null and no object is read.
Thing* ThingLoadContext::ReadRef(std::istream& in)
{
    char mark = 0;
    int32_t n = 0;
    if (!read_mark(in, true, mark, n))
        return nullptr;
    switch (mark) {
    case '&':
        return n == 0 ? nullptr : define_thing(*this, in, n);
    case '#':
        return n == 0 ? nullptr : ObjectOf(n);
    case '*':
        return Read_Thing_Text(in);
    case ':': {
        std::ifstream file;
        Thing* object = open_external(in, file) ? define_thing(*this, file, n) : nullptr;
        // When the id is refused, define_thing marks the file stream and not in, so file.bad()
        // carries that failure over to the stream holding the reference.
        if (!object || file.bad())
            in.setstate(std::ios::badbit);
        return object;
    }
    default:
        in.setstate(std::ios::badbit);
        return nullptr;
    }
}

Thing* ThingLoadContext::ReadRef(std::streambuf& in)
{
    uint8_t mark = 0;
    int32_t n = 0;
    if (!read_mark(in, mark, n))
        return nullptr;
    switch (mark) {
    case '&': {
        if (n == 0 || !current)
            return nullptr;
        Thing* object = read_whole_object(in);
        if (object && !Register(n, object))
            Obj_Stream_Fail();
        return object;
    }
    case '#':
        return n == 0 ? nullptr : ObjectOf(n);
    case '*':
        return read_whole_object(in);
    default:
        Obj_Stream_Fail();
        return nullptr;
    }
}

// ---- RefStoreContext ----

RefStoreContext::~RefStoreContext() { leave_slot(ref_store, this); }

bool RefStoreContext::Register(const RefHandle& ref, ObjID id)
{
    if (id <= 0)
        return false;
    if (id > nextId)
        nextId = id;
    return addPair(new ObjIDRef{id, ref});
}

bool RefStoreContext::Unregister(const RefHandle& ref) { return current && current->Remove(&ref); }

ObjID RefStoreContext::IdOf(const RefHandle& ref, bool* known)
{
    if (auto* pair = static_cast<ObjIDRef*>(lookup(&ref))) {
        *known = true;
        return pair->id;
    }
    *known = false;
    return ++nextId;
}

namespace {

// The object a handle refers to, attached while it is written.
template <class Out>
void write_referenced(Out& out, const RefHandle& ref)
{
    // Attach and detach are paired only when an object came back. A handle without a descriptor or
    // object still passes null to the writer, so the step after the '&' number is not skipped.
    Thing* object = ref.desc ? ref.desc->AttachObject() : nullptr;
    if constexpr (std::is_base_of_v<std::ostream, Out>)
        Write_Thing_Text(out, object);
    else
        Write_Thing_Object(out, object);
    if (object)
        ref.desc->DetachObject();
}

} // namespace

void RefStoreContext::WriteRef(std::ostream& out, const RefHandle& ref)
{
    bool known = false;
    ObjID id = IdOf(ref, &known);
    if (known) {
        out << '#' << id << '\n';
        return;
    }
    if (!Register(ref, id))
        out.setstate(std::ios::badbit);
    out << '&' << id << '\n';
    write_referenced(out, ref);
}

void RefStoreContext::WriteRef(std::streambuf& out, const RefHandle& ref)
{
    bool known = false;
    ObjID id = IdOf(ref, &known);
    if (known) {
        Obj_Write_Byte(out, '#');
        Obj_Write_Int(out, id);
        return;
    }
    if (!Register(ref, id))
        Obj_Stream_Fail();
    Obj_Write_Byte(out, '&');
    Obj_Write_Int(out, id);
    write_referenced(out, ref);
}

// ---- RefLoadContext ----

RefLoadContext::RefLoadContext(RefDesc* makerDesc) : maker(makerDesc) {}

RefLoadContext::~RefLoadContext() { leave_slot(ref_load, this); }

bool RefLoadContext::Register(ObjID id, const RefHandle& ref) { return addPair(new ObjIDRef{id, ref}); }

bool RefLoadContext::Unregister(ObjID id) { return current && current->Remove(&id); }

RefHandle RefLoadContext::ObjectOf(ObjID id)
{
    auto* pair = static_cast<ObjIDRef*>(lookup(&id));
    return pair ? pair->ref : RefHandle();
}

// Knows the same marks as the reader for things, but an object read here goes through make_ref and
// the caller gets a handle. The ':' form is the strict one: an empty handle there sets the bad
// state.
RefHandle RefLoadContext::ReadRef(std::istream& in)
{
    char mark = 0;
    int32_t n = 0;
    if (!read_mark(in, false, mark, n))
        return RefHandle();
    switch (mark) {
    case '&':
        return n == 0 ? RefHandle() : define_ref(*this, in, n);
    case '#':
        return n == 0 ? RefHandle() : ObjectOf(n);
    case '*':
        return make_ref(*this, Read_Thing_Text(in));
    case ':': {
        std::ifstream file;
        RefHandle ref;
        if (open_external(in, file))
            ref = define_ref(*this, file, n);
        if (!ref.desc || file.bad())
            in.setstate(std::ios::badbit);
        return ref;
    }
    default:
        in.setstate(std::ios::badbit);
        return RefHandle();
    }
}

RefHandle RefLoadContext::ReadRef(std::streambuf& in)
{
    uint8_t mark = 0;
    int32_t n = 0;
    if (!read_mark(in, mark, n))
        return RefHandle();
    switch (mark) {
    case '&': {
        if (n == 0 || !current)
            return RefHandle();
        Thing* object = read_whole_object(in);
        if (!object)
            return RefHandle();
        RefHandle ref = make_ref(*this, object);
        if (!Register(n, ref))
            Obj_Stream_Fail();
        return ref;
    }
    case '#':
        return n == 0 ? RefHandle() : ObjectOf(n);
    case '*':
        return make_ref(*this, read_whole_object(in));
    default:
        Obj_Stream_Fail();
        return RefHandle();
    }
}

// ---- RefHandle stored forms ----

void Write_RefHandle_Text(std::ostream& out, const RefHandle& ref)
{
    // Without a context nothing is written, and Read_RefHandle_Text without one takes nothing from
    // the stream, so the two sides stay in step only if both have a context or neither has.
    if (ref_store)
        ref_store->WriteRef(out, ref);
}

RefHandle Read_RefHandle_Text(std::istream& in)
{
    return ref_load ? ref_load->ReadRef(in) : RefHandle();
}

// Goes past the contexts: the descriptor itself is stored, with its class number in front. 0 marks
// an empty handle, and the reader stops there.
void Write_RefHandle_Object(std::streambuf& out, const RefHandle& ref)
{
    const ClassDescriptor* d = ref.desc ? ref.desc->ClassDesc() : nullptr;
    Obj_Write_Int(out, d ? d->number : 0);
    if (ref.desc)
        ref.desc->WriteObject(out);
}

RefHandle Read_RefHandle_Object(std::streambuf& in)
{
    int32_t number = 0;
    if (!Obj_Read_Int(in, number) || number == 0)
        return RefHandle();
    return RefHandle(Read_RefDesc_Of_Class(number, in));
}

// ---- the reference-aware transfers ----

void Write_Thing_Text_Ref(std::ostream& out, Thing* object)
{
    // With no context the object is written in full at each mention, without mark or id. It must
    // then be read without a context too, since ReadRef would take the object's first character
    // for a mark.
    if (thing_store)
        thing_store->WriteRef(out, object);
    else
        Write_Thing_Text(out, object);
}

Thing* Read_Thing_Text_Ref(std::istream& in) { return thing_load ? thing_load->ReadRef(in) : Read_Thing_Text(in); }

void Write_Thing_Object_Ref(std::streambuf& out, Thing* object)
{
    if (thing_store)
        thing_store->WriteRef(out, object);
    else
        Write_Thing_Object(out, object);
}

Thing* Read_Thing_Object_Ref(std::streambuf& in)
{
    return thing_load ? thing_load->ReadRef(in) : Read_Thing_Object(in);
}
