// The network check: desks of both registers, their states, the logout
// request and what the messengers made of it.
#include "nachzug.h"
#include "trov_test_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(NachzugNetCheck, DesksRequestAndStates) {
    TempDir dir("nznet");
    std::string top = dir / "TOP", docs = dir / "Dokumente";
    for (const std::string& d : {top, docs, docs + "/trov", dir / "anna", dir / "bernd", dir / "clara"})
        mkdir(d.c_str(), 0755);
    trov_write_file(dir / "bernd/LOCKFILE", "x");
    trov_write_file(dir / "clara/LOCKFILE", "x");
    trov_write_file(top + "/LOCATION.DEF", "bernd=" + dir / "bernd" + "\nAnna=" + dir / "anna" + "\nweg=" + dir / "fehlt" + "\n");
    trov_write_file(docs + "/trov/location.def", "clara=" + dir / "clara" + "\nbernd=" + dir / "anna" + "\n");
    std::vector<DESK_CHECK_ENTRY> list;
    Load_Desk_List(top, docs, list);
    ASSERT_EQ(list.size(), 4u); // "bernd" in both registers is shown once
    const char* names[] = {"Anna", "bernd", "clara", "weg"};
    const char* states[] = {"frei", "besetzt", "besetzt", "kein Zugriff"};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(list[i].name, names[i]);
        EXPECT_STREQ(Desk_State_Text(list[i].desk_state), states[i]) << names[i];
    }
    EXPECT_EQ(list[1].folder, dir / "bernd");
    EXPECT_EQ(Occupied_Desks(list), 2);

    Send_Logout_Request(list);
    EXPECT_EQ(list[0].message_state, 0);
    EXPECT_EQ(list[1].message_state, 1);
    std::string msg = trov_read_file(dir / "bernd/CHAT/Systemverwaltung.MESSAGE");
    EXPECT_EQ(msg.rfind("TXB", 0), 0u) << msg;
    EXPECT_NE(msg.find("Bitte schlie\xE1" "en Sie alle R7-Anwendungen"), std::string::npos) << msg;
    EXPECT_NE(msg.find("lliert!\x01"), std::string::npos) << msg; // the line end as byte 1
    EXPECT_NE(access((dir / "anna/CHAT/Systemverwaltung.MESSAGE").c_str(), F_OK), 0);
    EXPECT_EQ(Check_Chat_States(list), 0);

    // bernd's messenger shows the message, then its user closes it; clara
    // leaves meanwhile.
    trov_write_file(dir / "bernd/CHAT/Systemverwaltung.WINDOW", "");
    unlink((dir / "clara/LOCKFILE").c_str());
    EXPECT_EQ(Check_Chat_States(list), 3);
    EXPECT_STREQ(Message_State_Text(list[1].message_state), "angezeigt");
    EXPECT_STREQ(Desk_State_Text(list[2].desk_state), "frei");
    EXPECT_STREQ(Message_State_Text(list[2].message_state), "--");
    unlink((dir / "bernd/CHAT/Systemverwaltung.MESSAGE").c_str());
    EXPECT_EQ(Check_Chat_States(list), 1);
    EXPECT_STREQ(Message_State_Text(list[1].message_state), "gelesen");

    // All free.
    unlink((dir / "bernd/LOCKFILE").c_str());
    Load_Desk_List(top, docs, list);
    EXPECT_EQ(Occupied_Desks(list), 0);
    // Without registers the list is empty.
    Load_Desk_List(dir / "nichts", dir / "nichts", list);
    EXPECT_TRUE(list.empty());
}
