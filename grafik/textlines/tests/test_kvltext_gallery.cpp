// The gallery program with the escape-line corpus as its print list, against
// its reviewed picture; its own sample list; lists it cannot use.
#include "demo_run_util.h"
#include "golden_png.h"

#include "plat/png.h"

#include <fstream>

namespace {

// Runs the gallery as a child process and judges it by exit code, captured output and the
// screenshot it leaves. Both tests go through gallery(), which gives each run a fixed monitor
// layout and the test's own directory as HOME and TEMP, so the pictures don't depend on the
// caller's desktop.
class KvlTextGallery : public DemoRunTest {
protected:
    // Runs the gallery with the arguments; the exit code, its output in *out.
    int gallery(const std::vector<std::string>& args, const std::string& shot, std::string* out) {
        // These four names get their own values below; keeping the inherited entries would put two
        // definitions in one environment.
        std::vector<std::string> e;
        for (const std::string& v : env) {
            std::string name = v.substr(0, v.find('='));
            if (name != "TROVMONITORS" && name != "DATA" && name != "HOME" && name != "TEMP")
                e.push_back(v);
        }
        e.push_back("TROVMONITORS=1280x1024+0+0");
        e.push_back("TROVSCREENSHOT=" + shot);
        e.push_back(std::string("DATA=") + TROV_DATA_DIR);
        e.push_back("HOME=" + dir);
        e.push_back("TEMP=" + dir);
        std::vector<std::string> argv = {std::string(TROV_BIN_DIR) + "/kvltext_gallery"};
        argv.insert(argv.end(), args.begin(), args.end());
        PLAT_SPAWN_OPTS o;
        o.env = &e;
        std::string log = dir + "/out.txt";
        // Several runs in one test share this log, so an earlier run's message must not satisfy a
        // later search.
        std::filesystem::remove(log);
        o.output_file = log.c_str();
        o.stop_pipe = false;
        PLAT_PROC p;
        if (plat_spawn(argv, &o, &p) != 0) return -100;
        int code = 0;
        // A run not finished after 30 seconds reports -1, with its output still read; a failed
        // spawn returns -100 and leaves *out as it was.
        if (plat_proc_wait_ms(&p, 30000, &code) != 1) {
            plat_proc_terminate(&p);
            code = -1;
        }
        *out = slurp(log);
        return code;
    }
};

TEST_F(KvlTextGallery, CorpusPictureEqualsGolden) {
    std::string shot = dir + "/lines.png", out;
    const std::string fixtures = std::string(TROV_TEST_SOURCE_DIR) + "/fixtures";
    ASSERT_EQ(gallery({fixtures + "/escapes.KVL"}, shot, &out), 0) << out;
    EXPECT_TRUE(png_equals_new_golden(shot, (fixtures + "/kvltext_gallery.png")));
}

TEST_F(KvlTextGallery, SampleListAndUnusableLists) {
    std::string shot = dir + "/sample.png", out;
    ASSERT_EQ(gallery({}, shot, &out), 0) << out;
    std::vector<uint32_t> px;
    int w, h;
    ASSERT_EQ(plat_png_read(shot.c_str(), px, &w, &h), 0);
    size_t bright = 0;
    // Both low bytes must exceed 200: 0xFFFFFF counts, 0x0000FF does not.
    for (uint32_t v : px)
        if ((v & 0xFF) > 200 && (v >> 8 & 0xFF) > 200) ++bright;
    EXPECT_GT(bright, 2000u) << "the sample lines were drawn";

    EXPECT_EQ(gallery({dir + "/fehlt.KVL"}, dir + "/x.png", &out), 1);
    EXPECT_NE(out.find("nicht lesbar"), std::string::npos) << out;
    // This list is readable but holds only directives, so it shares exit code 1 with the missing
    // file and differs by message.
    std::ofstream(dir + "/leer.KVL") << "#SETFLAGS\n0\n#NEWPAGE\n";
    EXPECT_EQ(gallery({dir + "/leer.KVL"}, dir + "/y.png", &out), 1);
    EXPECT_NE(out.find("keine Textzeilen"), std::string::npos) << out;
    EXPECT_EQ(gallery({"a", "b"}, dir + "/z.png", &out), 2);
}

} // namespace
