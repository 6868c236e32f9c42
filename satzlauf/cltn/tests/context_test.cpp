// Object-id contexts: the reference forms in both streams, the table stacks,
// pairs that predefine ids, handles in reference contexts, the current
// slots, the id tables' readers and reading descriptors by class.
#include "cltn_test_util.h"
#include "counting_desc.h"
#include "cltn/context.h"
#include "cltn/objid.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace {

// Mark byte and number of an object-stream reference.
std::string ref(char mark, int32_t n) { return std::string(1, mark) + le32(n); }

// The reset comes first because the object stream's state is shared, not kept per buffer:
// Obj_Stream_Ok takes no argument. The bytes are the plain object form of an empty HashBase, which
// the cases below put behind a mark and number made by ref().
std::string empty_hash_bytes()
{
    Obj_Stream_Reset();
    HashBase h;
    std::stringbuf out;
    Write_Thing_Object(out, &h);
    return out.str();
}

// Names what a reference read gave: "null" or a letter per distinct object;
// the objects belong to it.
class Results {
public:
    // Identity goes by address: a pointer met before gets its old letter back, so "A A" shows that
    // a back reference gave the same object and "A B" that a second one was made.
    std::string add(Thing* t)
    {
        if (!t)
            return "null";
        // The right side of the assignment is evaluated before the left (C++17), so size() is read
        // before operator[] inserts the new entry: the first object gets 'A' + 0, the second 'A' +
        // 1.
        if (!names_.count(t))
            names_[t] = std::string(1, char('A' + names_.size()));
        return names_[t];
    }
    // The map is keyed by pointer, so an object that several references returned is deleted once.
    ~Results()
    {
        for (auto& [t, name] : names_)
            delete t;
    }

private:
    std::map<Thing*, std::string> names_;
};

// Gives a test a load context of its own and a fresh object stream, and puts the previous context
// back afterwards. A test may make another context current in between, since TearDown sets the
// slot whatever it holds.
class Contexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cltn_Startup();
        Obj_Stream_Reset();
        outer_ = Set_Thing_Load_Context(&load_);
    }
    void TearDown() override
    {
        // The slot is reset while load_ still exists; the member goes with the fixture, after
        // TearDown.
        Set_Thing_Load_Context(outer_);
        Obj_Stream_Reset();
    }
    ThingLoadContext load_;
    ThingLoadContext* outer_ = nullptr;
};

TEST_F(Contexts, TextReferenceForms)
{
    struct Case {
        const char* input;
        int reads;
        const char* want; // results, then "good" or "bad", then the next word
    };
    // Some traces: in "12 X" the '1' is taken as the mark and 2 as the number, so the next word is
    // X. In the second "&3" case the object is still read and returned as B, but the stream fails
    // because 3 is taken. After "*5" the object exists without an id, so "#5" gives null on a good
    // stream, just like an id that was never defined.
    const Case cases[] = {
        {"#0 X", 1, "null good X"},
        {"&0 X", 1, "null good X"},
        {"#5 X", 1, "null good X"},
        {"&2 HashBase\n0 10\n#2 #2 X", 3, "A A A good X"},
        {"&3 HashBase\n0 10\n&3 HashBase\n0 10\n X", 2, "A B bad X"},
        {"12 X", 1, "null bad X"},
        {"*5 HashBase\n0 10\n#5 X", 2, "A null good X"},
        {"&7 *NULL*\n#7 X", 2, "null null good X"},
        {"&4 Unbekannt X", 1, "null good X"}, // no such class: nothing registered
        {"%1 X", 1, "null bad X"},
        {"#-1 X", 1, "null bad X"},
        {"# X", 1, "null bad X"},
        {"", 1, "null bad"},
        {":1:ohne-ende", 1, "null bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A new context for each case: ids registered by an earlier one would turn a first
        // definition into a second and fail the stream.
        ThingLoadContext fresh;
        Set_Thing_Load_Context(&fresh);
        std::istringstream in(c.input);
        Results r;
        std::string got;
        for (int k = 0; k < c.reads; ++k)
            got += r.add(Read_Thing_Text_Ref(in)) + " ";
        got += in.fail() ? "bad" : "good";
        // The failed state is already noted in got; without clearing it the next extraction would
        // give nothing, and the check of how far the reference read would be lost.
        in.clear();
        std::string next;
        if (in >> next)
            got += " " + next;
        EXPECT_EQ(got, c.want);
    }
}

// The binary counterpart of the text cases. A reference is a mark byte and four bytes of number,
// low byte first, followed by the object's body after '&' and '*'.
TEST_F(Contexts, ObjectReferenceForms)
{
    const std::string h = empty_hash_bytes();
    struct Case {
        const char* what;
        std::string input;
        int reads;
        const char* want; // results, then "good" or "bad"
    };
    // The cut inputs stop at different depths: "body missing" ends after a complete number, "body
    // cut short" after nine bytes of the object, "number cut short" after two of the four number
    // bytes. That last one passes the length 3 to std::string because its final byte is zero and
    // would otherwise end the literal.
    const Case cases[] = {
        {"null references", ref('#', 0) + ref('&', 0), 2, "null null good"},
        {"undefined id", ref('#', 5), 1, "null good"},
        {"definition and back references", ref('&', 2) + h + ref('#', 2) + ref('#', 2), 3, "A A A good"},
        {"second definition", ref('&', 3) + h + ref('&', 3) + h, 2, "A B bad"},
        {"inline is not registered", ref('*', 5) + h + ref('#', 5), 2, "A null good"},
        {"unknown mark", ref('x', 1), 1, "null bad"},
        {"negative id", ref('#', -1), 1, "null bad"},
        {"body missing", ref('&', 1), 1, "null bad"},
        {"body cut short", ref('&', 1) + h.substr(0, 9), 1, "null bad"},
        {"number cut short", std::string("#\x01\x00", 3), 1, "null bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThingLoadContext fresh;
        Set_Thing_Load_Context(&fresh);
        // A case that ends "bad" leaves the shared stream state failed, so it is reset before the
        // next one.
        Obj_Stream_Reset();
        std::stringbuf in(c.input);
        Results r;
        std::string got;
        for (int k = 0; k < c.reads; ++k)
            got += r.add(Read_Thing_Object_Ref(in)) + " ";
        got += Obj_Stream_Ok() ? "good" : "bad";
        EXPECT_EQ(got, c.want);
    }
    // "#0" leaves the next byte unread.
    Set_Thing_Load_Context(&load_);
    // The last case of the table left the stream state failed.
    Obj_Stream_Reset();
    std::stringbuf in(ref('#', 0) + "Z");
    EXPECT_EQ(Read_Thing_Object_Ref(in), nullptr);
    EXPECT_EQ(in.sgetc(), 'Z');
}

// The first write of an object defines its id and carries the body, later ones refer back to it.
// Ids belong to the store context, so a second context starts again at 1 and writes the body anew.
TEST_F(Contexts, WritingGivesEachObjectOnce)
{
    HashBase table;
    table.Add(E(1));
    ThingStoreContext store;
    ASSERT_EQ(Set_Thing_Store_Context(&store), nullptr);
    std::ostringstream text;
    std::stringbuf bytes;
    for (Thing* t : {static_cast<Thing*>(&table), static_cast<Thing*>(&table), static_cast<Thing*>(nullptr),
                     static_cast<Thing*>(&table), static_cast<Thing*>(nullptr)})
        Write_Thing_Text_Ref(text, t);
    // Five writes: table as &1 with its body, table as #1, null as &2 with *NULL*, then #1 and #2.
    // A null pointer thus takes an id of its own here, instead of being written as "#0".
    EXPECT_EQ(text.str(), "&1\nHashBase\n1 10\n1\n#1\n&2\n*NULL*\n#1\n#2\n");
    ThingStoreContext other;
    EXPECT_EQ(Set_Thing_Store_Context(&other), &store);
    Write_Thing_Object_Ref(bytes, &table);
    Write_Thing_Object_Ref(bytes, &table);
    std::stringbuf plain;
    Write_Thing_Object(plain, &table);
    EXPECT_EQ(bytes.str(), ref('&', 1) + plain.str() + ref('#', 1));
    EXPECT_EQ(Set_Thing_Store_Context(nullptr), &other);
    // Without a context the plain form.
    std::ostringstream again;
    Write_Thing_Text_Ref(again, &table);
    EXPECT_EQ(again.str(), "HashBase\n1 10\n1\n");
    // A context that ends while current leaves the slot empty.
    {
        ThingStoreContext brief;
        Set_Thing_Store_Context(&brief);
    }
    EXPECT_EQ(Current_Thing_Store_Context(), nullptr);
}

TEST_F(Contexts, TableStacksLookInTheCurrentTableFirst)
{
    // The objects serve as addresses to look up; the contexts do not delete them, which is why
    // locals will do.
    HashBase a, b;
    ThingStoreContext s;
    bool known = true;
    // IdOf hands out a fresh number for an unknown object but does not enter it; that takes a
    // Register call. Hence 1 and then 2 for the same object.
    EXPECT_EQ(s.IdOf(&a, &known), 1);
    EXPECT_FALSE(known);
    EXPECT_EQ(s.IdOf(&a, &known), 2); // not registered: another new id
    EXPECT_TRUE(s.Register(&a, 5));
    // Registering a given id moves the counter up to it, so the next new id is 6 and cannot
    // collide with 5.
    EXPECT_EQ(s.nextId, 5);
    EXPECT_EQ(s.IdOf(&a, &known), 5);
    EXPECT_TRUE(known);
    EXPECT_EQ(s.IdOf(&b, &known), 6);
    // Id 0 is refused; in the streams it stands for the null reference.
    EXPECT_FALSE(s.Register(&b, 0));
    EXPECT_FALSE(s.Register(&a, 7)); // already in the current table
    EXPECT_TRUE(s.PushTable());
    EXPECT_EQ(s.IdOf(&a, &known), 5); // found in the older table
    // Register checks the current table alone: 9 is accepted although the older table has this
    // object under 5. Popping the table brings 5 back into view.
    EXPECT_TRUE(s.Register(&a, 9));
    EXPECT_EQ(s.IdOf(&a, &known), 9);
    EXPECT_TRUE(s.PopTable());
    EXPECT_EQ(s.IdOf(&a, &known), 5);
    // The bottom table cannot be popped, so a context keeps at least one.
    EXPECT_FALSE(s.PopTable());
    EXPECT_TRUE(s.Unregister(&a));
    s.IdOf(&a, &known);
    EXPECT_FALSE(known);

    ThingLoadContext l;
    EXPECT_TRUE(l.Register(3, &a));
    // A taken id is refused and the first object stays bound to it. This is the rule behind the
    // failed stream on a second "&3".
    EXPECT_FALSE(l.Register(3, &b));
    EXPECT_EQ(l.ObjectOf(3), &a);
    EXPECT_TRUE(l.PushTable());
    EXPECT_EQ(l.ObjectOf(3), &a);
    EXPECT_TRUE(l.Register(3, &b));
    EXPECT_EQ(l.ObjectOf(3), &b);
    EXPECT_TRUE(l.PopTable());
    EXPECT_EQ(l.ObjectOf(3), &a);
    EXPECT_TRUE(l.Unregister(3));
    EXPECT_FALSE(l.Unregister(3));
    EXPECT_EQ(l.ObjectOf(3), nullptr);
    EXPECT_EQ(l.stack.Count(), 1);
}

// Reading a stored id table from text also enters its pairs in the current load context, so that
// references after the table can use its ids. The object form leaves the context alone.
TEST_F(Contexts, StoredPairsPredefineIds)
{
    std::istringstream in("ObjIDThingHash\n2 10\n4\nHashBase\n0 10\n6\n*NULL*\n#4\n");
    ObjIDThingHash* ids = Read_ObjIDThingHash_Text(in);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->Count(), 2);
    Thing* four = load_.ObjectOf(4);
    ASSERT_NE(four, nullptr);
    // Find takes the address of the id, not its value, so the key needs a variable.
    ObjID id4 = 4;
    EXPECT_EQ(static_cast<ObjIDThing*>(ids->Find(&id4))->object, four);
    // The "#4" behind the table resolves to the object that came in as the pair's second half.
    EXPECT_EQ(Read_Thing_Text_Ref(in), four);
    EXPECT_TRUE(in.good());
    delete ids; // the pairs go, the object stays
    delete four;

    // From an object stream nothing is registered.
    ThingLoadContext fresh;
    Set_Thing_Load_Context(&fresh);
    ObjIDThingHash src;
    HashBase obj;
    // The table owns the pair made here but not the object it points to, so a local obj is fine.
    src.Add(new ObjIDThing{8, &obj});
    std::stringbuf bytes;
    Write_Thing_Object(bytes, &src);
    ObjIDThingHash* back = Read_ObjIDThingHash_Object(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(fresh.ObjectOf(8), nullptr);
    ObjID id8 = 8;
    auto* pair = static_cast<ObjIDThing*>(back->Find(&id8));
    ASSERT_NE(pair, nullptr);
    // The object read back is a new one that its pair does not own. It has to go before the table,
    // because the pair that leads to it is deleted with back.
    delete pair->object;
    delete back;
}

TEST_F(Contexts, HandlesInReferenceContexts)
{
    HashBase table;
    CountingDesc d(&table), maker;
    RefHandle h(&d), none;
    std::ostringstream text;
    Write_RefHandle_Text(text, h); // no context: nothing
    EXPECT_EQ(text.str(), "");
    {
        RefStoreContext store;
        Set_Ref_Store_Context(&store);
        Write_RefHandle_Text(text, h);
        // A different handle on the same descriptor: it is written as #1, so the id goes with the
        // descriptor and not with the handle.
        Write_RefHandle_Text(text, RefHandle(&d));
        Write_RefHandle_Text(text, none);
        Write_RefHandle_Text(text, none);
        ObjIDRef pair{12, h};
        ObjIDRef_Write_Text(&pair, text);
        EXPECT_EQ(Set_Ref_Store_Context(nullptr), &store);
    }
    // The pair comes last and stores its reference before its id: "#1", then 12.
    EXPECT_EQ(text.str(), "&1\nHashBase\n0 0\n#1\n&2\n*NULL*\n#2\n#1\n12\n");
    EXPECT_EQ(d.attaches, 0);
    EXPECT_EQ(d.calls.lastDetach, 1); // attached for the one write of the object
    // Just h is left; the temporary handle, the pair's and the one in the store's table have been
    // given up.
    EXPECT_EQ(d.handles, 1);

    std::istringstream in(text.str());
    EXPECT_EQ(Read_RefHandle_Text(in).desc, nullptr); // no context: nothing read
    // The position has not moved, so the block below can read the same stream from its start.
    EXPECT_EQ(in.tellg(), 0);
    {
        RefLoadContext load(&maker);
        Set_Ref_Load_Context(&load);
        RefHandle first = Read_RefHandle_Text(in);
        RefHandle second = Read_RefHandle_Text(in);
        RefHandle third = Read_RefHandle_Text(in);
        RefHandle fourth = Read_RefHandle_Text(in);
        auto* pair = static_cast<ObjIDRef*>(ObjIDRef_Read_Text(in));
        EXPECT_TRUE(in.good());
        ASSERT_NE(first.desc, nullptr);
        EXPECT_EQ(first.desc, second.desc);
        EXPECT_EQ(third.desc, nullptr);
        EXPECT_EQ(fourth.desc, nullptr);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->id, 12);
        EXPECT_EQ(pair->ref.desc, first.desc);
        // The three are first, second and pair->ref; third and fourth are empty.
        EXPECT_EQ(first.desc->handles, 4); // three handles and the table's pair
        // One object was read, so one descriptor was made: neither the back references nor *NULL*
        // ask the maker.
        EXPECT_EQ(maker.calls.makeRef, 1);
        EXPECT_EQ(load.ObjectOf(1).desc, first.desc);
        // The pair belongs to the caller, and disposing of it through the element table also gives
        // up its handle.
        ObjIDRefHash_Elem_Table.Dispose(pair);
        Set_Ref_Load_Context(nullptr);
    }

    // Object form: the class number and the descriptor's body; a class the
    // registry does not know fails the stream.
    std::stringbuf bytes;
    Write_RefHandle_Object(bytes, none);
    d.tag = 42;
    Write_RefHandle_Object(bytes, h);
    // An empty handle is the class number 0 alone. The other is class number 901 followed by the
    // tag 42 as its body.
    EXPECT_EQ(bytes.str(), le32(0) + le32(901) + le32(42));
    EXPECT_EQ(Read_RefHandle_Object(bytes).desc, nullptr);
    EXPECT_TRUE(Obj_Stream_Ok());
    // 0 reads as an empty handle on a good stream, whereas 901 is not registered in this process.
    // The child process further down registers the class and reads the same form successfully.
    EXPECT_EQ(Read_RefHandle_Object(bytes).desc, nullptr);
    EXPECT_FALSE(Obj_Stream_Ok());
}

TEST_F(Contexts, ReferenceLoadContextsMakeDescriptors)
{
    CountingDesc maker;
    {
        RefLoadContext load(&maker);
        // A digit is taken as the mark: "12" fails after its number.
        std::istringstream digits("12 X");
        EXPECT_EQ(load.ReadRef(digits).desc, nullptr);
        EXPECT_TRUE(digits.bad());
        digits.clear();
        std::string next;
        digits >> next;
        EXPECT_EQ(next, "X");
        // Inline objects get a descriptor but no id.
        std::istringstream inline_form("*3 HashBase\n0 0\n#3\n");
        RefHandle made = load.ReadRef(inline_form);
        ASSERT_NE(made.desc, nullptr);
        EXPECT_EQ(made.desc->object->ClassDesc(), &HashBase_Desc);
        EXPECT_EQ(load.ReadRef(inline_form).desc, nullptr);
        EXPECT_TRUE(inline_form.good());
        // Neither the failed "12" nor the unresolved "#3" reached the maker.
        EXPECT_EQ(maker.calls.makeRef, 1);
    }
    // Without a maker an object read has no descriptor to live in: it goes.
    RefLoadContext bare;
    std::istringstream in("&1 HashBase\n1 10\n5\n#1\n");
    EXPECT_EQ(bare.ReadRef(in).desc, nullptr);
    // The body of object 1 was consumed although nothing could hold it, so "#1" is read at the
    // right place, finds no entry and gives null without failing the stream.
    EXPECT_EQ(bare.ReadRef(in).desc, nullptr);
    EXPECT_TRUE(in.good());
}

TEST_F(Contexts, ArraysOfDescriptorsStoreTheirHandlesAsReferences)
{
    HashBase table;
    CountingDesc d(&table), maker;
    std::ostringstream text;
    {
        // The inner block ends list and store before the handle count is checked for 0 below.
        PArrBase list(RefDesc_Elem_Funcs);
        list.AddCopy(&d);
        list.AddCopy(&d);
        RefStoreContext store;
        Set_Ref_Store_Context(&store);
        list.WriteText(text);
        Set_Ref_Store_Context(nullptr);
        EXPECT_EQ(d.handles, 3); // two elements and the store table's pair
    }
    EXPECT_EQ(text.str(), "2 17\n&1\nHashBase\n0 0\n#1\n");
    EXPECT_EQ(d.handles, 0);
    std::istringstream in(text.str());
    RefLoadContext load(&maker);
    Set_Ref_Load_Context(&load);
    {
        PArrBase back(RefDesc_Elem_Funcs);
        // WriteText put out no class name, the text starting with the count 2, so the body reader
        // is the matching call.
        back.ReadBodyText(in);
        EXPECT_TRUE(in.good());
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.At(0), back.At(1));
        // Two elements and the pair in the load context's table, mirroring the count on the
        // writing side.
        EXPECT_EQ(static_cast<RefDesc*>(back.At(0))->handles, 3);
    }
    Set_Ref_Load_Context(nullptr);
}

// No handler is installed, so the error ends the process with code 3. The message names the class
// the reader wants first and the class found in the stream second.
TEST(ContextsDeath, ReadingASiblingTableClassIsAKindError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Cltn_Startup();
    EXPECT_EXIT(
        {
            std::istringstream in("ThingObjIDHash\n0 10\n");
            Read_ObjIDThingHash_Text(in);
        },
        ::testing::ExitedWithCode(3),
        "^TOOLERR: \\[KINDOF\\] ObjIDThingHash ist keine Subklasse von ThingObjIDHash\\.\n$");
}

TEST(IdTables, ReadersAndFactories)
{
    Cltn_Startup();
    Obj_Stream_Reset();
    struct Case {
        const char* text;
        const ClassDescriptor* desc;
    };
    const Case cases[] = {{"ObjIDThingHash\n0 10\n", &ObjIDThingHash_Desc},
                          {"ThingObjIDHash\n0 10\n", &ThingObjIDHash_Desc},
                          {"ObjIDRefHash\n0 10\n", &ObjIDRefHash_Desc},
                          {"RefObjIDHash\n0 10\n", &RefObjIDHash_Desc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        Thing* t = Read_Thing_Text(in);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->ClassDesc(), c.desc);
        EXPECT_TRUE(t->IsKindOf(&HashBase_Desc));
        auto* h = static_cast<HashBase*>(t);
        // A table read from a stream must have the element functions of its class's prototype;
        // with others its pairs would be hashed and compared by the wrong key.
        EXPECT_EQ(h->elemFuncs, static_cast<HashBase*>(c.desc->prototype)->elemFuncs);
        Thing* made = t->NewInstance();
        Thing* clone = t->Clone();
        EXPECT_EQ(made->ClassDesc(), c.desc);
        EXPECT_EQ(clone->ClassDesc(), c.desc);
        std::stringbuf bytes;
        Write_Thing_Object(bytes, t);
        Thing* back = Read_Thing_Object(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ClassDesc(), c.desc);
        for (Thing* x : {t, made, clone, back})
            delete x;
    }
    // From here on errors are recorded and the handler returns, so the wrong class that ends the
    // process in the test above gives null and a bad stream instead.
    RecordErrors rec;
    std::istringstream wrong("ThingObjIDHash\n0 10\n");
    EXPECT_EQ(Read_ObjIDThingHash_Text(wrong), nullptr);
    EXPECT_TRUE(wrong.bad());
    std::istringstream bad("1 0\n");
    // The New_..._From_Text functions start at the body, without a class name. This input
    // announces one element and supplies none.
    EXPECT_EQ(New_ObjIDRefHash_From_Text(bad), nullptr);
    std::istringstream good("0 10\n");
    RefObjIDHash* r = New_RefObjIDHash_From_Text(good);
    ASSERT_NE(r, nullptr);
    delete r;

    // 64-bit addresses: hashed folded, compared by sign, equal only whole.
    ThingObjIDHash byObject;
    HashBase x, y;
    ASSERT_NE(byObject.Add(new ObjIDThing{1, &x}), nullptr);
    ASSERT_NE(byObject.Add(new ObjIDThing{2, &y}), nullptr);
    auto* pair = static_cast<ObjIDThing*>(byObject.Find(&y));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->id, 2);
    const ElemFuncs& f = ThingObjIDHash_Elem_Table;
    // Made-up addresses that are compared but not dereferenced. 0x100000000 and 0x200000000 have
    // the same low 32 bits, so a comparison cut to 32 bits would call them equal.
    ObjIDThing low{1, reinterpret_cast<Thing*>(uintptr_t(0x100000000))};
    EXPECT_EQ(f.Compare(&low, reinterpret_cast<void*>(uintptr_t(0x200000000))), -1);
    EXPECT_EQ(f.Compare(&low, reinterpret_cast<void*>(uintptr_t(0x80000000))), 1);
    EXPECT_EQ(f.Compare(&low, low.object), 0);
    EXPECT_FALSE(f.IsEqual(&low, reinterpret_cast<void*>(uintptr_t(0x200000000))));
    // The high half 3 is folded into the low half 5 by exclusive or: 3 ^ 5 = 6.
    EXPECT_EQ(f.Hash(reinterpret_cast<void*>(uintptr_t(0x300000005))), 6u);
}

// In a child: a descriptor class registered at start-up is found by number
// and by name; a class whose prototype is no descriptor is a KINDOF.
[[noreturn]] void read_descriptors_by_class()
{
    // Static because the class descriptor keeps pointing to it until the process ends.
    static CountingDesc prototype;
    // Cltn_Startup returns at once when the library is already running, so it is shut down first;
    // the class can then be registered before the registry builds its tables.
    Cltn_Shutdown();
    Register_Class(&CountingDesc_Desc);
    Cltn_Startup();
    // Cltn_Startup makes prototypes for the library's own seven classes; this one has to be set by
    // hand.
    CountingDesc_Desc.prototype = &prototype;
    Obj_Stream_Reset();
    RecordErrors rec;
    // Results are gathered in a flag because the child reports to the parent through its exit code
    // alone.
    bool ok = true;
    {
        // The block makes the handles back and t give up their descriptors before finished() is
        // compared below.
        HashBase table;
        CountingDesc d(&table);
        d.tag = 42;
        std::stringbuf bytes;
        Write_RefHandle_Object(bytes, RefHandle(&d));
        RefHandle back = Read_RefHandle_Object(bytes);
        ok = ok && Obj_Stream_Ok() && back.desc && back.desc->ClassDesc() == &CountingDesc_Desc;
        ok = ok && static_cast<CountingDesc*>(back.desc)->tag == 42;
        std::istringstream text("CountingDesc 17");
        RefHandle t(Read_RefDesc_By_Class_Text(text));
        ok = ok && t.desc && static_cast<CountingDesc*>(t.desc)->tag == 17 && !text.fail();
        std::istringstream wrong("HashBase 3");
        ok = ok && !Read_RefDesc_By_Class_Text(wrong) && wrong.bad();
        ok = ok && RecordErrors::log().size() == 1 &&
             RecordErrors::log()[0].text == "[KINDOF] RefDesc ist keine Subklasse von HashBase.";
        std::istringstream unknown("Unbekannt 3");
        ok = ok && !Read_RefDesc_By_Class_Text(unknown) && unknown.bad();
        // Comes last in the block because it leaves the shared object stream failed.
        std::stringbuf hash(le32(18) + le32(0));
        ok = ok && !Read_RefDesc_By_Class_Object(hash) && !Obj_Stream_Ok();
    }
    ok = ok && CountingDesc::finished() == 2;
    std::exit(ok ? 0 : 1);
}

TEST(ContextsDeath, DescriptorsAreReadByClass)
{
    // The threadsafe style runs the test binary anew for the child, so the changed class registry
    // does not reach the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(read_descriptors_by_class(), ::testing::ExitedWithCode(0), "");
}

} // namespace
