// Mail: the MIME text, the outbox and the hand-off to a mail program on
// PATH (a stand-in that records its arguments).
#include "plat/env.h"
#include "plat/mail.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_mail {

PLAT_MAIL sample_mail(const std::string& attachment) {
    PLAT_MAIL m;
    m.subject = "Paket (M\x81ller)";
    m.body = "Nordbau\r\n\r\nBearbeiter:\r\n";
    m.to_name = "trov";
    m.to_address = "paketdienst@example.org";
    m.attachments.push_back(attachment);
    return m;
}

// Restores an environment variable when the test ends.
struct EnvKeep {
    std::string name, value;
    bool had;
    explicit EnvKeep(const char* n) : name(n), had(plat_env_get(n, value)) {}
    ~EnvKeep() { plat_env_set(name, had ? value.c_str() : nullptr); }
};

TEST(Mail, MimeTextCarriesHeadersBodyAndAttachment) {
    TempDir dir("mail");
    trov_write_file(dir / "p.ppd", "abc");
    const std::string text = plat_mail_mime(sample_mail(dir / "p.ppd"), "GRENZE");
    EXPECT_NE(text.find("To: \"trov\" <paketdienst@example.org>\r\n"), std::string::npos) << text;
    // The umlaut goes as an encoded word of UTF-8: "Paket (Müller)".
    EXPECT_NE(text.find("Subject: =?UTF-8?B?UGFrZXQgKE3DvGxsZXIp?=\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Content-Type: multipart/mixed; boundary=\"GRENZE\"\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Content-Disposition: attachment; filename=\"p.ppd\"\r\n\r\nYWJj\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("--GRENZE--\r\n"), std::string::npos);
}

TEST(Mail, WithoutMailProgramTheMessageLandsInTheOutbox) {
    TempDir dir("mail");
    EnvKeep path("PATH"), home("HOME");
    std::filesystem::create_directories(dir / "leer");
    plat_env_set("PATH", (dir / "leer").c_str());
    plat_env_set("HOME", (dir / "tisch").c_str());
    trov_write_file(dir / "p.ppd", "abc");
    std::string where;
    ASSERT_EQ(plat_mail_show(sample_mail(dir / "p.ppd"), &where), PLAT_MAIL_SAVED) << where;
    EXPECT_EQ(where, dir / "tisch/POSTAUSGANG/Paket-1.eml");
    // A second one takes the next number.
    ASSERT_EQ(plat_mail_show(sample_mail(dir / "p.ppd"), &where), PLAT_MAIL_SAVED);
    EXPECT_EQ(where, dir / "tisch/POSTAUSGANG/Paket-2.eml");
    EXPECT_NE(trov_read_file(where).find("X-Unsent: 1\r\n"), std::string::npos);
    // An outbox that cannot be made is a failure with its reason.
    trov_write_file(dir / "datei", "x");
    EXPECT_EQ(plat_mail_save(sample_mail(dir / "p.ppd"), dir / "datei/POSTAUSGANG", &where),
              PLAT_MAIL_FAILED);
    EXPECT_NE(where.find("kann nicht angelegt werden"), std::string::npos) << where;
}

TEST(Mail, TheMailProgramGetsAnArgumentVectorAndAMailItDidNotTakeLandsInTheOutbox) {
    TempDir dir("mail");
    EnvKeep path("PATH"), home("HOME");
    std::filesystem::create_directories(dir / "bin");
    const std::string args = dir / "args.txt";
    trov_write_file(dir / "bin/xdg-email",
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args +
                        "'\nexit ${MAILCODE:-0}\n");
    std::filesystem::permissions(dir / "bin/xdg-email", std::filesystem::perms::owner_all);
    plat_env_set("PATH", (dir / "bin").c_str());
    plat_env_set("HOME", (dir / "tisch").c_str());
    trov_write_file(dir / "p q.ppd", "abc");
    std::string where, why = "alt";
    ASSERT_EQ(plat_mail_show(sample_mail(dir / "p q.ppd"), &where, &why), PLAT_MAIL_SHOWN) << where;
    EXPECT_EQ(why, "");
    EXPECT_EQ(trov_read_file(args),
              "--utf8\n--subject\nPaket (M\xc3\xbcller)\n--body\nNordbau\n\nBearbeiter:\n\n"
              "--attach\n" +
                  (dir / "p q.ppd") + "\nmailto:paketdienst@example.org\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "tisch/POSTAUSGANG"));
    // No mail program configured (xdg-email ends with 3): the mail waits
    // in the outbox, with the package attached, and the reason is told.
    plat_env_set("MAILCODE", "3");
    ASSERT_EQ(plat_mail_show(sample_mail(dir / "p q.ppd"), &where, &why), PLAT_MAIL_SAVED) << where;
    plat_env_set("MAILCODE", nullptr);
    EXPECT_EQ(where, dir / "tisch/POSTAUSGANG/Paket-1.eml");
    const std::string eml = trov_read_file(where);
    EXPECT_NE(eml.find("filename=\"p q.ppd\"\r\n\r\nYWJj\r\n"), std::string::npos) << eml;
    EXPECT_NE(why.find("Code 3"), std::string::npos) << why;
    EXPECT_EQ(why.rfind("Kein E-Mail-Programm", 0), 0u) << why;
    // A mail program that cannot start at all: the same.
    trov_write_file(dir / "bin/xdg-email", "#!/gibt/es/nicht\n");
    ASSERT_EQ(plat_mail_show(sample_mail(dir / "p q.ppd"), &where, &why), PLAT_MAIL_SAVED) << where;
    EXPECT_EQ(where, dir / "tisch/POSTAUSGANG/Paket-2.eml");
    EXPECT_NE(why.find("xdg-email"), std::string::npos) << why;
}

} // namespace test_mail
