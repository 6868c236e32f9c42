// The sections: standard values, the reading rules of older versions and
// round trips of the written bodies.
#include "nad_test_util.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

// Writes count values that rise by 1 from start, with a line break after every per_line-th value.
// Since no two are equal, a value read into the wrong slot shows up as a wrong number: numbers(36,
// 3, 200) gives twelve lines holding 200 to 235.
std::string numbers(int count, int per_line, double start, const char* format = " %.2f") {
    std::string s;
    char buf[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, format, start + i);
        s += buf;
        // A count that is no multiple of per_line would leave the last line open; the calls below
        // all pass full lines, so the next piece starts on a line of its own.
        if ((i + 1) % per_line == 0) s += "\n";
    }
    return s;
}

TEST(NadDefaults, StandardValuesOfEverySection) {
    Doc d = standard_doc();
    // Integer fields such as the versions and switches are listed here as doubles too, so that one
    // loop can check them all.
    struct Case {
        const char* name;
        double value;
    } cases[] = {
        {"EC0.building_factors[0][0][0]", 1.35},
        {"EC0.building_factors[0][0][1]", 1},
        {"EC0.building_factors[0][1][0]", 1.5},
        {"EC0.building_factors[0][2][0]", 1.35},
        {"EC0.building_factors[1][5][0]", 1},
        {"EC0.building_factors[0][5][0]", 0},
        {"EC0.building_factors[2][6][1]", 1},
        {"EC0.building_factors[3][6][0]", 0},
        {"EC0.building_factors[1][1][0]", 1},
        {"EC0.building_factors[1][1][1]", 0},
        {"EC0.building_psi[0][0]", 0.7},
        {"EC0.building_psi[6][3]", 0.5},
        {"EC0.building_psi[7][2]", 0.2},
        {"EC0.building_psi[10][3]", 1},
        {"EC0.building_psi[11][1]", 0.7},
        {"EC0.bridge_factors[0][8][0]", 1.45},
        {"EC0.bridge_factors[0][3][1]", 1},
        {"EC0.bridge_factors[2][4][0]", 1},
        {"EC0.bridge_factors[0][13][0]", 0},
        {"EC0.bridge_psi[0][1]", 0.75},
        {"EC0.bridge_psi[21][1]", -0.1},
        {"EC0.bridge_psi[29][1]", -0.2},
        {"EC0.bridge_psi[47][0]", 0.75},
        {"EC0.bridge_psi[52][2]", 0.6},
        {"EC0.version", 0},
        {"EC2.version", 1},
        {"EC2.c_min_dur[5]", 3},
        {"EC2.c_min_dur[11]", 4.5},
        {"EC2.gamma_c[0]", 1.5},
        {"EC2.gamma_c[3]", 1.2},
        {"EC2.gamma_s[3]", 1},
        {"EC2.gamma_s_bridge[1]", 1.15},
        {"EC2.alpha_cc", 1},
        {"EC2.lambda_lim", 10.78},
        {"EC2.k_redistribution[2]", 0.54},
        {"EC2.K_system[4]", 0.4},
        {"EC2.fire_lambda_switch", 1},
        {"EC2.k2_switch", 2},
        {"EC2.theta0_denominator", 200},
        {"EC2.r_inf_post", 0.9},
        {"EC3.part1.gamma_M2", 1.25},
        {"EC3.part1.kc_from_table", 1},
        {"EC3.part8.gamma_M7", 1.1},
        {"EC3.part8.gamma_Mf[3]", 1.35},
        {"EC3.part8.shear_lag_note", 3},
        {"EC5.version", 17},
        {"EC5.kmod[0][2]", 0.5},
        {"EC5.kmod[4][0]", 1.1},
        {"EC5.kdef[2]", 2},
        {"EC5.w_limit[1][1]", 100},
        {"EC5.gamma_M_plates", 1.25},
        {"EC5.spare_int_3", 1},
        {"EC5.k_cr_solid", 0.67},
        {"EC6.gamma_M[0]", 1.5},
        {"EC6.gamma_M[3]", 1.0},
        {"EC9.gamma_M1", 1.1},
        {"EC9.gamma_Ma", 3.0},
        {"EC9.constant_C", 1.2},
    };
    // EXPECT rather than ASSERT: one wrong standard value is reported with its name and the rest
    // are still checked.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(field(d.get(), c.name), c.value) << c.name;
    EXPECT_STREQ(d->ec2.exposure_class_name[3], "XC2");
    // Byte 0x84 is the a-umlaut in code page 850. The escape ends before the n, which is no hex
    // digit.
    EXPECT_STREQ(d->ec2.situation_name[0], "st\x84ndig/ver\x84nderlich");
    EXPECT_EQ(d->national_code, 19);
}

// Reading and writing by name must reject an unknown name, an index past the end and a wrong
// number of indices, and must hit the very member that the struct access shows.
TEST(NadFields, NamesAndIndicesAreChecked) {
    Doc d = standard_doc();
    double v;
    EXPECT_TRUE(Set_NAD_Field(d.get(), "EC2.alpha_cc", 0.85));
    EXPECT_DOUBLE_EQ(d->ec2.alpha_cc, 0.85);
    EXPECT_TRUE(Set_NAD_Field(d.get(), "EC2.gamma_cE", 1.3));
    EXPECT_DOUBLE_EQ(d->ec2.gamma_cE, 1.3);
    // The last element of the table: four situations of 15 rows with two factors each, so the
    // highest indices are 3, 14 and 1.
    EXPECT_TRUE(Set_NAD_Field(d.get(), "EC0.bridge_factors[3][14][1]", 7));
    EXPECT_DOUBLE_EQ(d->ec0.bridge_factors[3][14][1], 7);
    // Four refusals in turn: the situation index is one too high, one of three indices is left
    // out, a plain number is given an index, and the name does not exist.
    EXPECT_FALSE(Get_NAD_Field(d.get(), "EC0.bridge_factors[4][0][0]", &v));
    EXPECT_FALSE(Get_NAD_Field(d.get(), "EC0.bridge_factors[0][0]", &v));
    EXPECT_FALSE(Get_NAD_Field(d.get(), "EC2.alpha_cc[0]", &v));
    EXPECT_FALSE(Get_NAD_Field(d.get(), "EC2.nothing", &v));
}

// EC0 bodies of older versions, written by hand: every value its own
// number so that a shifted read shows.
struct Ec0Body {
    std::string text;
    int version;
};

// Builds the text in the order the reader expects: building factors from 100, building psi from
// 200, the version, bridge factors from 300, bridge psi from 500 and, from version 5 on, psi2,E
// from 700. The version stands behind the two building tables, so those are laid out the same way
// whatever it is. The number ranges do not overlap, so a value also tells which table it came
// from.
std::string ec0_body(int version, bool heading_v0 = false, bool with_psi2e = true) {
    // 28 pairs are four situations of seven rows. Under the old heading with a zero only the seven
    // pairs of situation 0 are there, 100 to 113.
    std::string s = numbers(heading_v0 ? 7 * 2 : 28 * 2, 2, 100);
    s += numbers(36, 3, 200);
    s += " " + std::to_string(version) + "\n";
    // 60 pairs are four situations of 15 rows; before version 4 there are 14 rows per situation,
    // hence 56.
    s += numbers((version >= 4 ? 60 : 56) * 2, 2, 300);
    s += numbers(53 * 3, 3, 500);
    // Leaving psi2,E out while the version says 5 imitates a body that ends too early.
    if (version >= 5 && with_psi2e) s += numbers(12, 12, 700);
    return s;
}

TEST(Ec0Section, VersionThreeHasNoPedestrianRow) {
    EC0_PARAMS p;
    Set_EC0_Defaults(&p);
    ReadStream in(ec0_body(3));
    // A last argument of 1 means the body starts at once; with 0, as in the heading test below,
    // the reader first searches for the heading line.
    EXPECT_EQ(Read_EC0_Section(in, &p, 1), 1);
    EXPECT_EQ(p.version, 3);
    // The last of 56 values, 100 + 55. The next check is the last of 36, 200 + 11 * 3 + 2 = 235.
    EXPECT_DOUBLE_EQ(p.building_factors[3][6][1], 155);
    EXPECT_DOUBLE_EQ(p.building_psi[11][2], 235);
    EXPECT_DOUBLE_EQ(p.building_psi[6][3], 0.5); // psi2,E kept
    // Row 7 is missing from the text, so the reader fills it with a copy of row 6 in each
    // situation.
    for (int s = 0; s < 4; ++s) {
        EXPECT_DOUBLE_EQ(p.bridge_factors[s][7][0], p.bridge_factors[s][6][0]) << s;
        EXPECT_DOUBLE_EQ(p.bridge_factors[s][7][1], p.bridge_factors[s][6][1]) << s;
    }
    // Situation 0: rows 0..6 are pairs 0..6, row 8 is pair 7.
    EXPECT_DOUBLE_EQ(p.bridge_factors[0][6][0], 312);
    // Pair 7 starts at 300 + 2 * 7 = 314. It has to land in row 8, because row 7 is not in the
    // text.
    EXPECT_DOUBLE_EQ(p.bridge_factors[0][8][0], 314);
    EXPECT_DOUBLE_EQ(p.bridge_factors[1][0][0], 300 + 28);
    EXPECT_DOUBLE_EQ(p.bridge_psi[52][2], 500 + 158);
}

TEST(Ec0Section, VersionFourWithoutLastLineKeepsPsi2E) {
    EC0_PARAMS p;
    Set_EC0_Defaults(&p);
    // A value that is not the standard one: it shows that a body without psi2,E leaves the field
    // as it was, instead of setting it to the standard again.
    p.building_psi[3][3] = 42;
    ReadStream in(ec0_body(4));
    Read_EC0_Section(in, &p, 1);
    EXPECT_EQ(p.version, 4);
    // From version 4 on row 7 is in the text, so pair 7 goes to row 7 and no longer to row 8.
    EXPECT_DOUBLE_EQ(p.bridge_factors[0][7][0], 314);
    EXPECT_DOUBLE_EQ(p.bridge_factors[3][14][1], 300 + 119);
    EXPECT_DOUBLE_EQ(p.building_psi[3][3], 42);

    // Version 5 promises the psi2,E line but the text ends before it; the values set beforehand
    // must survive.
    ReadStream cut(ec0_body(5, false, false));
    EC0_PARAMS q;
    Set_EC0_Defaults(&q);
    Read_EC0_Section(cut, &q, 1);
    EXPECT_DOUBLE_EQ(q.building_psi[6][3], 0.5);
    ReadStream full(ec0_body(5));
    Read_EC0_Section(full, &q, 1);
    // Entry 6 of the line that starts at 700.
    EXPECT_DOUBLE_EQ(q.building_psi[6][3], 706);
}

TEST(Ec0Section, OldHeadingWithZeroReadsSevenPairs) {
    EC0_PARAMS p;
    Set_EC0_Defaults(&p);
    // The unrelated first line has to be skipped in the search, and the zero behind the heading
    // announces the short table of seven pairs.
    ReadStream in("irgendwas\n Lastfaktoren 0\n" + ec0_body(3, true) + "#NAD 1\n");
    Read_EC0_Section(in, &p, 0);
    // Row 6, second factor: 100 + 6 * 2 + 1 = 113, the last value of the short table.
    EXPECT_DOUBLE_EQ(p.building_factors[0][6][1], 113);
    EXPECT_DOUBLE_EQ(p.building_factors[1][0][0], 1); // situation 1 kept
    EXPECT_DOUBLE_EQ(p.building_psi[0][0], 200);
    EXPECT_EQ(p.version, 3);

    // The next entry's marker ends the search: nothing is read.
    EC0_PARAMS q;
    Set_EC0_Defaults(&q);
    ReadStream none("1 2\n#NAD 2\n Lastfaktoren\n" + ec0_body(3));
    // The result 2 tells a missing section apart from one that was read, which gives 1.
    EXPECT_EQ(Read_EC0_Section(none, &q, 0), 2);
    EXPECT_DOUBLE_EQ(q.building_factors[0][0][0], 1.35);
}

TEST(Ec0Section, WriteReadRoundsToTwoDecimals) {
    EC0_PARAMS p, q;
    Set_EC0_Defaults(&p);
    // Three decimals on purpose: the written text keeps two, so 0.123 comes back as 0.12 and 1.456
    // as 1.46.
    p.building_psi[2][1] = 0.123;
    p.bridge_factors[2][7][0] = 1.456;
    WriteStream w;
    Write_EC0_Section(w, &p);
    std::string text = w.text();
    // Zeroing the target makes sure that the values checked below come from the text and not from
    // an earlier content.
    std::memset(&q, 0, sizeof q);
    ReadStream in(text);
    Read_EC0_Section(in, &q, 1);
    EXPECT_EQ(q.version, 5);
    EXPECT_DOUBLE_EQ(q.building_psi[2][1], 0.12);
    EXPECT_DOUBLE_EQ(q.bridge_factors[2][7][0], 1.46);
    EXPECT_DOUBLE_EQ(q.bridge_psi[21][1], -0.1);
}

// An EC2 body of the given version: the current writer's text cut behind
// the version's last line, the version number replaced.
std::string ec2_body_lines(const EC2_PARAMS& p) {
    WriteStream w;
    // The writer takes a pointer to non-const, so the const is cast away here; the callers pass
    // objects that are not const themselves.
    Write_EC2_Section(w, const_cast<EC2_PARAMS*>(&p));
    return w.text();
}

TEST(Ec2Section, VersionZeroKeepsEverythingLaterAtStandard) {
    EC2_PARAMS p;
    Set_EC2_Defaults(4, &p);
    // These three fields stand before the version number in the text and so belong to version 0.
    // The three after them come with later versions and must fall back to the standard.
    p.alpha_ct = 0.77;
    p.c_min_dur[11] = 9;
    p.value_token = 3.5;
    p.alpha_cc = 0.5;   // version 5
    p.na_switch = 1;    // version 7
    p.gamma_c[0] = 1.7; // version 7
    std::string text = ec2_body_lines(p);
    // The line with 18 is the current version number. Cutting there drops it and all later lines,
    // and a 0 takes its place.
    size_t at = text.find(" 18\n");
    ASSERT_NE(at, std::string::npos);
    ReadStream in(text.substr(0, at) + " 0\n");
    // Left uninitialised: the reader itself has to set the standard values before it reads, or the
    // checks of later fields would see garbage.
    EC2_PARAMS q;
    EXPECT_EQ(Read_EC2_Section(in, &q), 1);
    EXPECT_EQ(q.version, 0);
    EXPECT_DOUBLE_EQ(q.alpha_ct, 0.77);
    EXPECT_DOUBLE_EQ(q.c_min_dur[11], 9);
    EXPECT_DOUBLE_EQ(q.value_token, 3.5);
    EXPECT_DOUBLE_EQ(q.alpha_cc, 1);
    EXPECT_EQ(q.na_switch, 0);
    EXPECT_DOUBLE_EQ(q.gamma_c[0], 1.5);
    EXPECT_DOUBLE_EQ(q.alpha_cc_bridge, 0.85);
    EXPECT_DOUBLE_EQ(q.k_fire_section, 1.1);
}

// Lines 54..: values for versions 1 to 11 as the table lays them out.
std::string ec2_tail(int version, bool na, bool words = false) {
    std::ostringstream s;
    // The 0.55 is read into nu1_l. The 0.25 goes to value_v1, except in version 12, which skips
    // it.
    s << " 1 0.55 0.25\n";                                                                // 1
    s << " 1 0.2 1 0.003\n";                                                              // 2
    s << " 2 0.6 1\n";                                                                    // 3
    s << " 1.1 1.2 1.3 1.4 1.5\n";                                                        // 4
    s << " 0.85 0.7 0.7\n";                                                               // 5
    s << " 1.6\n";                                                                        // 6
    // With words set, the places of gamma_c_sls and gamma_s_sls hold text instead of 1.2 and 1.3;
    // the two numbers behind them must still reach their own fields.
    s << " 0.1 0.45 1.05 0.3 " << (words ? "eins zwei" : "1.2 1.3") << " 0.004 0.0015\n"; // 7
    // The seventh number, 1.3, ends up in gamma_c[3].
    s << " 1.5 1.15 1.5 1.15 1.5 1.15 1.3 1\n";
    s << " 2 " << (na ? 1 : 0) << "\n";
    s << " 0.7 0.7 0.7 0.7\n";
    s << " 0.75 0.75\n";
    // The lines up to version 7 are written for every call, so this helper suits versions from 7
    // on; each later version adds one line.
    if (version >= 8) s << " 2 1.3\n";
    if (version >= 9) s << " 1.4\n";
    if (version >= 10) s << " 0.9\n";
    if (version >= 11) s << " 1 25\n";
    if (version >= 12) s << " 0.5\n";
    return s.str();
}

// Gives the lines before the version number with standard values, then the wanted version. The
// token replaces the number behind 2.500000, so that a test can put a word there.
std::string ec2_head(int version, const char* token = "0.000000") {
    EC2_PARAMS p;
    Set_EC2_Defaults(4, &p);
    std::string text = ec2_body_lines(p);
    size_t at = text.find(" 18\n");
    std::string head = text.substr(0, at);
    size_t tok = head.find(" 2.500000 0.000000");
    // 18 is the length of the searched text. Were it not found, replace would throw
    // std::out_of_range and the test would fail instead of going on with a wrong head.
    head.replace(tok, 18, std::string(" 2.500000 ") + token);
    return head + " " + std::to_string(version) + "\n";
}

TEST(Ec2Section, VersionSevenWithNaSwitchSetsFireFactorsToOne) {
    ReadStream in(ec2_head(10) + ec2_tail(10, true));
    EC2_PARAMS q;
    EXPECT_EQ(Read_EC2_Section(in, &q), 1);
    EXPECT_EQ(q.na_switch, 1);
    // No line of the tail carries these factors: the switch alone turns them from their standard
    // values to 1.0.
    EXPECT_DOUBLE_EQ(q.k_fire_section, 1.0);
    EXPECT_DOUBLE_EQ(q.k_m, 1.0);
    EXPECT_DOUBLE_EQ(q.value_v1, 0.25);
    EXPECT_DOUBLE_EQ(q.gamma_c[3], 1.3);
    EXPECT_DOUBLE_EQ(q.gamma_cE, 1.4);

    ReadStream v7(ec2_head(7) + ec2_tail(7, false));
    // The same q is read again. The fire factor is back at 1.1 below, which shows that each read
    // starts from the standard values and not from the previous result.
    EXPECT_EQ(Read_EC2_Section(v7, &q), 1);
    EXPECT_EQ(q.version, 7);
    EXPECT_DOUBLE_EQ(q.gamma_c_sls, 1.2);
    EXPECT_DOUBLE_EQ(q.as_min_beam_lower, 0.0015);
    EXPECT_DOUBLE_EQ(q.k_fire_section, 1.1);
    EXPECT_EQ(q.hsc_class, 1); // version 8
}

TEST(Ec2Section, VersionTwelveSkipsWordsOfTheServiceabilityFactors) {
    // Words stand in two places: the token in the head and the two serviceability factors of the
    // version 7 line. Neither may stop a version 12 read.
    ReadStream in(ec2_head(12, "wort") + ec2_tail(12, false, true));
    EC2_PARAMS q;
    EXPECT_EQ(Read_EC2_Section(in, &q), 1);
    EXPECT_EQ(q.version, 12);
    // The words cannot be converted, so both factors stay at 1.0.
    EXPECT_DOUBLE_EQ(q.gamma_c_sls, 1.0);
    EXPECT_DOUBLE_EQ(q.gamma_s_sls, 1.0);
    EXPECT_DOUBLE_EQ(q.value_v1, 0); // skipped in version 12
    EXPECT_DOUBLE_EQ(q.nu1_l, 0.55);
    EXPECT_DOUBLE_EQ(q.as_min_column_lower, 0.004);
    EXPECT_DOUBLE_EQ(q.as_min_beam_lower, 0.0015);
    EXPECT_DOUBLE_EQ(q.value_v12, 0.5);
    EXPECT_DOUBLE_EQ(q.lambda_lim, 25);

    // Another version with a word there stops at the conversion.
    ReadStream bad(ec2_head(11, "wort") + ec2_tail(11, false));
    // The result 0 reports the failed conversion. nu1_l is then 0.5 and not the 0.55 of the tail,
    // because reading stopped in the head.
    EXPECT_EQ(Read_EC2_Section(bad, &q), 0);
    EXPECT_DOUBLE_EQ(q.nu1_l, 0.5);
}

// Gives the EC2 fields from the field list values of their own, writes them and reads them back,
// so that a swapped or forgotten field changes the result.
TEST(Ec2Section, CurrentVersionReadsEveryValue) {
    Doc d = standard_doc();
    int n;
    const NAD_FIELD* f = Get_NAD_Fields(&n);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // The version is left out, because the writer puts its own number into the text.
        if (std::strncmp(f[i].name, "ec2.", 4) != 0 || std::strcmp(f[i].name, "ec2.version") == 0)
            continue;
        if (f[i].type == 'i') {
            *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(d.get()) + f[i].offset) = 3 + k++;
        } else {
            // Multiples of 0.25 are exact in binary and need only two decimals, so they come back
            // from the text bit for bit.
            double* v = reinterpret_cast<double*>(reinterpret_cast<char*>(d.get()) + f[i].offset);
            // A first dimension of 0 marks a single value, which is still one element to fill.
            int count = (f[i].dims[0] ? f[i].dims[0] : 1);
            for (int e = 0; e < count; ++e)
                v[e] = 0.25 * (++k);
        }
    }
    // The loop has put a number into the switch too. Switched on, it would make the reader set the
    // fire factors to 1 and the comparison would fail.
    d->ec2.na_switch = 0;
    EC2_PARAMS q;
    ReadStream in(ec2_body_lines(d->ec2));
    EXPECT_EQ(Read_EC2_Section(in, &q), 1);
    EXPECT_EQ(q.version, 18);
    // The text said 18 while the document still holds its own number; they are made equal so that
    // the comparison of whole structs only sees the values.
    q.version = d->ec2.version;
    EXPECT_EQ(std::memcmp(&q, &d->ec2, sizeof q), 0);
}

TEST(Ec3Section, VersionsAndMissingConnectionPart) {
    // The first number behind each heading is the version of that part, and the two parts count
    // separately: here 1 for EC3-1 and 4 for EC3-8.
    const char* v1 = " EC3-1 Parameter\n 1 1.1 1.2 1.3 1.4 1.5 1.6\n EC3-8 Parameter\n"
                     " 4 2.1 2.2 2.3 2.4 2.5 2.6\n 2 1.3\n 1.1 1.2 1.3 1.4\n 1.5\n";
    EC3_PARAMS p;
    ReadStream in(v1);
    EXPECT_EQ(Read_EC3_Section(in, &p, 1), 1);
    EXPECT_EQ(p.part1.version, 1);
    EXPECT_DOUBLE_EQ(p.part1.gamma_M1, 1.2);
    EXPECT_DOUBLE_EQ(p.part1.gamma_M2_acc, 1.6);
    // Version 1 ends after six factors, so this field and the next two hold standard values.
    EXPECT_EQ(p.part1.f_modifies_chi_lt, 0);
    EXPECT_DOUBLE_EQ(p.part1.gamma_M_fi, 1.0);
    EXPECT_DOUBLE_EQ(p.part1.lambda_lt0, 0.4);
    EXPECT_EQ(p.part8.version, 4);
    EXPECT_DOUBLE_EQ(p.part8.gamma_M3_ser, 2.6);
    EXPECT_EQ(p.part8.shear_lag_note, 2);
    EXPECT_DOUBLE_EQ(p.part8.gamma_M_ser, 1.5);

    const char* v4 = " EC3-1 Parameter\n 4 1.1 1.2 1.3 1.4 1.5 1.6 1 1.7\n 0.2 0.5 1 0.9 0 0.8\n";
    // p still holds the connection part read above. Without that part in the text, gamma_M3 must
    // go back to 1.25 and must not keep the old number.
    ReadStream only1(v4);
    EXPECT_EQ(Read_EC3_Section(only1, &p, 1), 1);
    EXPECT_EQ(p.part1.f_modifies_chi_lt, 1);
    EXPECT_DOUBLE_EQ(p.part1.gamma_M_fi, 1.7);
    EXPECT_EQ(p.part1.kc_from_table, 0);
    EXPECT_DOUBLE_EQ(p.part1.k_c, 0.8);
    EXPECT_DOUBLE_EQ(p.part8.gamma_M3, 1.25); // standard values
    EXPECT_EQ(p.part8.version, 0);

    // The connection part of version 1: six factors, the rest standard.
    ReadStream c1(" EC3-1 Parameter\n 4 1 1 1.25 1 1 1.25 0 1\n 0.4 0.75 0 1 1 1\n EC3-8 "
                  "Parameter\n 1 3.1 3.2 3.3 3.4 3.5 3.6\n");
    Read_EC3_Section(c1, &p, 1);
    EXPECT_EQ(p.part8.version, 1);
    // The third of the six factors; eta is not in version 1 and stays at 1.2.
    EXPECT_DOUBLE_EQ(p.part8.gamma_M5, 3.3);
    EXPECT_DOUBLE_EQ(p.part8.eta, 1.2);
}

TEST(Ec5Section, VersionsSixAndSeventeen) {
    EC5_PARAMS p;
    std::string v6 =
        " 6\n 1\n 1\n 1 0.5 0.5 0.9\n 1\n 1.1 1.1 1.15 1.4 1.45 1.5\n 1.55 1.6 1.65 1.7 1.1\n"
        " 1.75 1.8\n 1\n 1\n 1\n 1 5\n";
    ReadStream in(v6);
    EXPECT_EQ(Read_EC5_Section(in, &p, 1), 1);
    EXPECT_EQ(p.version, 6);
    EXPECT_EQ(p.na_switch, 1);
    // No 1.3 stands in the text, so this value and the next do not come from it.
    EXPECT_DOUBLE_EQ(p.gamma_M_solid, 1.3);
    EXPECT_DOUBLE_EQ(p.gamma_M_glulam, 1.3);
    EXPECT_DOUBLE_EQ(p.gamma_M_accidental, 1.0);
    EXPECT_DOUBLE_EQ(p.gamma_M_lvl, 1.15);
    EXPECT_DOUBLE_EQ(p.gamma_M_plates, 1.7);
    EXPECT_DOUBLE_EQ(p.gamma_M_gypsum, 1.8);
    EXPECT_DOUBLE_EQ(p.k_cr_solid, 0.67); // the version-1 line is dropped
    EXPECT_EQ(p.spare_int_1, 5);
    // The text has no kmod table before the current layout's version here, so the standard table
    // is in place.
    EXPECT_DOUBLE_EQ(p.kmod[0][0], 0.6);

    Doc d = standard_doc();
    d->ec5.gamma_M_solid = 1.25;
    d->ec5.kmod[2][1] = 0.75;
    d->ec5.w_limit[2][1] = 250;
    d->ec5.gamma_M_clt = 1.4;
    d->ec5.nci_633_factor = 0.9;
    WriteStream w;
    Write_EC5_Section(w, &d->ec5);
    ReadStream v17(w.text());
    EXPECT_EQ(Read_EC5_Section(v17, &p, 1), 1);
    EXPECT_EQ(p.version, 17);
    // The whole struct can be compared without touching the version, since the standard document
    // already carries 17, the number that is written.
    EXPECT_EQ(std::memcmp(&p, &d->ec5, sizeof p), 0);

    // Version 0 carries one dropped value behind the NA switch.
    ReadStream v0(" 0\n 1\n 7.5\n");
    EXPECT_EQ(Read_EC5_Section(v0, &p, 1), 1);
    EXPECT_EQ(p.version, 0);
    EXPECT_DOUBLE_EQ(p.gamma_M_lvl, 1.2);
}

TEST(Ec6Ec9Sections, Versions) {
    EC6_PARAMS m;
    Reset_EC6_Defaults(&m);
    ReadStream v0(" 0\n 1\n 1.7 1.7 1.7 1.7\n");
    Read_EC6_Section(v0, &m);
    EXPECT_EQ(m.na_switch, 1);
    // Version 0 has four numbers in the text, but they are not taken over: the factors are 0 here
    // and not 1.7.
    for (double g : m.gamma_M)
        EXPECT_EQ(g, 0);
    ReadStream v1(" 1\n 0\n 1.7 1.3 1.2 1.1\n");
    Read_EC6_Section(v1, &m);
    EXPECT_DOUBLE_EQ(m.gamma_M[0], 1.7);
    EXPECT_DOUBLE_EQ(m.gamma_M[3], 1.1);

    EC9_PARAMS a;
    ReadStream v2(" 2\n 0\n 1.2 1.3 1.4 1.5 1.6 1.7 1.8 1.9\n");
    EXPECT_EQ(Read_EC9_Section(v2, &a), 1);
    EXPECT_EQ(a.version, 2);
    EXPECT_DOUBLE_EQ(a.gamma_Mp_ser, 1.9);
    // The constant only comes with version 3; before that it has the standard value 1.2,
    // afterwards the 1.0 of the text.
    EXPECT_DOUBLE_EQ(a.constant_C, 1.2);
    ReadStream v3(" 3\n 0\n 1.2 1.3 1.4 1.5 1.6 1.7 1.8 1.9\n 1.0\n");
    Read_EC9_Section(v3, &a);
    EXPECT_DOUBLE_EQ(a.constant_C, 1.0);
    ReadStream v1a(" 1\n 0\n 1.2 1.3 1.4 1.5 1.6\n");
    Read_EC9_Section(v1a, &a);
    EXPECT_DOUBLE_EQ(a.gamma_Mp, 1.4);
    // Version 1 has five factors only. 1.25 is not among them, so it is the standard value and not
    // a leftover of the version 3 read.
    EXPECT_DOUBLE_EQ(a.gamma_Mw, 1.25);
}

} // namespace
