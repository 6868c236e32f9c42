// The NAD file: round trips, file rules, loading, saving and the move of
// the old single file into numbered documents.
#include "nad_test_util.h"
#include "file_bytes_util.h"

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Every numeric field a value of its own that survives the writers'
// formats (whole numbers: the deflection limits are written without
// decimals).
void change_every_field(NAD_DOCUMENT* d) {
    int n;
    const NAD_FIELD* f = Get_NAD_Fields(&n);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        int count = 1;
        for (int dim : f[i].dims)
            if (dim) count *= dim;
        char* at = reinterpret_cast<char*>(d) + f[i].offset;
        for (int e = 0; e < count; ++e, ++k) {
            if (f[i].type == 'd')
                reinterpret_cast<double*>(at)[e] = 2 + k % 89;
            else
                reinterpret_cast<int32_t*>(at)[e] = k % 7;
        }
    }
    std::strcpy(d->name, "Alles anders");
}

Doc read_nad(const std::string& bytes, Doc d = standard_doc()) {
    ReadStream in(bytes);
    EXPECT_EQ(Read_NAD(in, d.get()), 1);
    return d;
}

TEST(NadFile, RoundTripsByteForByte) {
    Doc standard = standard_doc();
    std::string a = write_nad(standard.get());
    EXPECT_EQ(a.compare(0, 15, "NAD/Version 1\n\n"), 0);
    EXPECT_NE(a.find(" 19 \xAE"
                     "EC-Standardparameter\xAF 0\n\n\n#EC0\n 1.35 1.00\n"),
              std::string::npos);
    EXPECT_EQ(write_nad(read_nad(a).get()), a);

    Doc all = new_doc();
    change_every_field(all.get());
    all->ec2.na_switch = 0; // a set switch makes the fire factors 1 on reading
    std::string b = write_nad(all.get());
    Doc back = read_nad(b, new_doc());
    EXPECT_EQ(write_nad(back.get()), b);
    // The values themselves come back (bookkeeping aside).
    EXPECT_DOUBLE_EQ(back->ec2.theta0_denominator, all->ec2.theta0_denominator);
    EXPECT_DOUBLE_EQ(back->ec5.w_limit[2][1], all->ec5.w_limit[2][1]);
    EXPECT_DOUBLE_EQ(back->ec0.bridge_psi[52][2], all->ec0.bridge_psi[52][2]);
    EXPECT_DOUBLE_EQ(back->ec9.constant_C, all->ec9.constant_C);
    EXPECT_STREQ(back->name, "Alles anders");
}

TEST(NadFile, SectionOrderMissingSectionsLongNamesAndLineEnds) {
    Doc d = standard_doc("Nord");
    d->ec6.gamma_M[1] = 1.9;
    d->ec2.alpha_cc = 0.85;
    std::string text = write_nad(d.get());

    // Sections in another order.
    std::vector<std::string> parts;
    size_t at = text.find("\n\n#EC");
    std::string head = text.substr(0, at);
    while (at != std::string::npos) {
        size_t next = text.find("\n\n#EC", at + 1);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    ASSERT_EQ(parts.size(), 6u);
    std::string reordered = head;
    for (int i = 5; i >= 0; --i)
        reordered += parts[size_t(i)] + "\n";
    EXPECT_EQ(write_nad(read_nad(reordered).get()), text);

    // CR LF reads the same.
    EXPECT_EQ(write_nad(read_nad(to_crlf(text)).get()), text);

    // Without "#EC6" the document keeps what it had.
    std::string no6 = text;
    no6.replace(no6.find("#EC6"), 4, "#ECX");
    Doc before = standard_doc();
    before->ec6.gamma_M[1] = 4.5;
    Doc got = read_nad(no6, std::move(before));
    EXPECT_DOUBLE_EQ(got->ec6.gamma_M[1], 4.5);
    EXPECT_DOUBLE_EQ(got->ec2.alpha_cc, 0.85);

    // A name of 30 characters keeps 25; the flag behind it is read.
    std::string longname = "NAD/Version 1\n\n 7 \xAE"
                           "Abcdefghijklmnopqrstuvwxyz1234\xAF 1\n";
    Doc named = read_nad(longname);
    EXPECT_STREQ(named->name, "Abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(named->table_source, 1);
    EXPECT_EQ(named->national_code, 7);

    // Without the version line nothing is read.
    Doc untouched = standard_doc();
    ReadStream bad(" 7 \xAE"
                   "X\xAF 1\n#EC2\n");
    EXPECT_EQ(Read_NAD(bad, untouched.get()), 0);
    EXPECT_EQ(untouched->national_code, 19);
}

class NadStorage : public NadInstall {};

TEST_F(NadStorage, LoadSetsUserFlagAndHandsTheTableFlagToMaterialSections) {
    Doc d = standard_doc("Meins");
    d->table_source = 1;
    d->ec0.version = 0;
    std::filesystem::create_directories(dram + "/NADS");
    ASSERT_EQ(Save_User_NAD(2, d.get()), 1);
    EXPECT_TRUE(std::filesystem::exists(dram + "/NADS/2.NAD"));
    Doc got = standard_doc();
    got->ec0.version = 77;
    ASSERT_EQ(Load_NAD(2, nullptr, got.get()), 1);
    EXPECT_EQ(got->user_flag, 1);
    EXPECT_STREQ(got->name, "Meins");
    for (int32_t s : {got->ec2.na_switch, got->ec3.na_switch, got->ec5.na_switch,
                      got->ec6.na_switch, got->ec9.na_switch})
        EXPECT_EQ(s, 1);
    EXPECT_EQ(got->ec0.version, 5); // as read, no flag

    // A shipped document by name, found without regard to case.
    put_file(data + "/NAD/deutschland.nad", write_nad(d.get()));
    Doc shipped = standard_doc();
    shipped->user_flag = 1;
    ASSERT_EQ(Load_NAD(0, "Deutschland", shipped.get()), 1);
    EXPECT_EQ(shipped->user_flag, 0);
    EXPECT_EQ(Load_NAD(0, "Fehlt", shipped.get()), 0);
    EXPECT_EQ(Load_NAD(9, nullptr, shipped.get()), 0);
}

TEST_F(NadStorage, SaveDeletesWithoutDocumentAndKeepsTheOldFileOnFailure) {
    Doc d = standard_doc("Drei");
    std::filesystem::create_directories(dram + "/NADS");
    ASSERT_EQ(Save_User_NAD(3, d.get()), 1);
    std::string before = file_bytes(dram + "/NADS/3.NAD");
    EXPECT_EQ(before, write_nad(d.get()));

    // The temporary file cannot be made: the save answers 0, the old file
    // stays whole and nothing is left behind.
    std::string blocker = dram + "/NADS/3.NAD.~" + std::to_string(getpid());
    std::filesystem::create_directory(blocker);
    d->ec2.alpha_cc = 0.5;
    EXPECT_EQ(Save_User_NAD(3, d.get()), 0);
    EXPECT_EQ(file_bytes(dram + "/NADS/3.NAD"), before);
    std::filesystem::remove(blocker);

    if (geteuid() != 0) { // a read-only folder stops everyone but root
        std::filesystem::permissions(dram + "/NADS", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        EXPECT_EQ(Save_User_NAD(3, d.get()), 0);
        EXPECT_EQ(file_bytes(dram + "/NADS/3.NAD"), before);
        std::filesystem::permissions(dram + "/NADS", std::filesystem::perms::owner_all);
    }

    EXPECT_EQ(Save_User_NAD(3, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/3.NAD"));
    EXPECT_EQ(Save_User_NAD(3, nullptr), 0);
    QVESetEnv("DRAM", nullptr, 1);
    EXPECT_EQ(Save_User_NAD(3, d.get()), 0);
}

// An old single file: two entries, the first without EN 1990 factors, the
// second with only the connection heading of EN 1993.
std::string old_storage() {
    EC2_PARAMS c;
    Set_EC2_Defaults(4, &c);
    c.alpha_cc = 0.85;
    WriteStream w2;
    Write_EC2_Section(w2, &c);
    std::string ec2 = w2.text();
    std::string ec2_second = ec2;
    ec2_second.replace(ec2_second.find(" 0.850000 0.800000 0.800000"), 27,
                       " 0.700000 0.800000 0.800000");
    std::string s = "Alte Datei\n";
    s += "#NAD 18 \xAE"
         "Erster\xAF\n" +
         ec2;
    s += " EC3 Parameter\n 1\n EC3-1 Parameter\n 4 1.05 1.1 1.25 1 1 1.25 0 1\n 0.4 0.75 0 1 1 1\n";
    s += " EC5 Parameter\n 0\n 1\n 0.5\n";
    s += "#NAD 4 \xAE"
         "Zweiter\xAF\n" +
         ec2_second;
    s += " EC3-8 Parameter\n 0\n 1 1.2 1.3 1.4 1.5 1.6 1.7\n 2.1 2.2 2.3 2.4\n";
    s += " Lastfaktoren 0\n";
    for (int i = 0; i < 7; ++i)
        s += " 1.40 0.90\n";
    for (int i = 0; i < 12; ++i)
        s += " 0.10 0.20 0.30\n";
    s += " 3\n";
    for (int i = 0; i < 56; ++i)
        s += " 1.10 0.00\n";
    for (int i = 0; i < 53; ++i)
        s += " 0.40 0.50 0.60\n";
    return s;
}

TEST_F(NadStorage, MigrationMakesNumberedDocumentsFromStandardValues) {
    put_file(dram + "/NADs-EC2.DEF", to_crlf(old_storage()));
    EXPECT_EQ(Safeguard_Proper_Version(), 0);
    ASSERT_TRUE(std::filesystem::is_directory(dram + "/NADS"));
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS.neu"));
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/3.NAD"));

    Doc first = new_doc(), second = new_doc();
    ASSERT_EQ(Load_NAD(1, nullptr, first.get()), 1);
    ASSERT_EQ(Load_NAD(2, nullptr, second.get()), 1);
    EXPECT_STREQ(first->name, "Erster");
    EXPECT_EQ(first->national_code, 18);
    EXPECT_EQ(first->table_source, 0);
    EXPECT_DOUBLE_EQ(first->ec2.alpha_cc, 0.85);
    EXPECT_DOUBLE_EQ(first->ec3.part1.gamma_M0, 1.05);
    EXPECT_DOUBLE_EQ(first->ec3.part8.gamma_M3, 1.25);
    EXPECT_EQ(first->ec5.version, 17); // written as the current version
    // No EN 1990 part: the standard values, not zeros.
    EXPECT_DOUBLE_EQ(first->ec0.building_factors[0][0][0], 1.35);
    EXPECT_DOUBLE_EQ(first->ec6.gamma_M[0], 1.5);
    EXPECT_DOUBLE_EQ(first->ec9.gamma_M1, 1.1);

    EXPECT_STREQ(second->name, "Zweiter");
    EXPECT_EQ(second->national_code, 4);
    EXPECT_DOUBLE_EQ(second->ec2.alpha_cc, 0.7);
    EXPECT_DOUBLE_EQ(second->ec3.part1.gamma_M0, 1.2);
    EXPECT_DOUBLE_EQ(second->ec3.part1.gamma_M2_acc, 1.7);
    EXPECT_DOUBLE_EQ(second->ec3.part8.gamma_M3, 2.1);
    EXPECT_DOUBLE_EQ(second->ec3.part8.gamma_M3_ser, 1.1); // only four given
    EXPECT_DOUBLE_EQ(second->ec0.building_factors[0][0][0], 1.4);
    EXPECT_DOUBLE_EQ(second->ec0.building_factors[1][0][0], 1); // heading 0: seven pairs only
    EXPECT_DOUBLE_EQ(second->ec0.bridge_factors[0][7][0], 1.1);
    EXPECT_DOUBLE_EQ(second->ec6.gamma_M[0], 1.5);

    // With NADS present nothing happens again.
    std::filesystem::remove(dram + "/NADS/2.NAD");
    EXPECT_EQ(Safeguard_Proper_Version(), 0);
    EXPECT_FALSE(std::filesystem::exists(dram + "/NADS/2.NAD"));
}

TEST_F(NadStorage, MigrationWithoutOldFileOrDram) {
    EXPECT_EQ(Safeguard_Proper_Version(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dram + "/NADS"));
    EXPECT_TRUE(std::filesystem::is_empty(dram + "/NADS"));
    QVESetEnv("DRAM", nullptr, 1);
    testing::internal::CaptureStdout();
    Safeguard_Proper_Version();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Safeguard_Proper_Version: ERROR 1\n");
}

} // namespace
