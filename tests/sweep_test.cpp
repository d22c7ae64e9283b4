// The parts of a sweep that need no run: its speeds, its lines, shards,
// the merge and the journal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sweep.h"
#include "sweep_grid.h"
#include "sweep_merge.h"

namespace raumsonde {
namespace {

TEST(SweepSpeeds, ExactDecimalGrid) {
    struct Case {
        const char* range;
        char separator;
        std::vector<std::string> speeds;
    };
    const Case cases[] = {
        {"13000:13100:25", ',', {"13000", "13025", "13050", "13075", "13100"}},
        {"13000:13099:25", ',', {"13000", "13025", "13050", "13075"}},  // TO off the grid: the last below it
        {"16260:16260:1", '.', {"16260"}},
        // 0,1 added thirty times in binary would drift; the grid does not.
        {"0:0,3:0,1", ',', {"0", "0,1", "0,2", "0,3"}},
        {"-0,5:0,5:0,25", ',', {"-0,5", "-0,25", "0", "0,25", "0,5"}},
        {"1,3e4:1,31e4:5e1", ',', {"13000", "13050", "13100"}},
        {" +13000 :13000,50:0,25", ',', {"13000", "13000,25", "13000,5"}},
        {"13000.5:13001.5:0.5", '.', {"13000.5", "13001", "13001.5"}},
        {",5:1:,5", ',', {"0,5", "1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SweepSpeeds(c.range, c.separator), c.speeds) << c.range;
    }
}

TEST(SweepSpeeds, RefusedRangesSayWhy) {
    struct Case {
        const char* range;
        const char* message;
    };
    const Case cases[] = {
        {"13000:14000", "erwartet wird VON:BIS:SCHRITT"},
        {"13000:14000:25:1", "erwartet wird VON:BIS:SCHRITT"},
        {"13000:14000:0", "der Schritt muss größer als 0 sein"},
        {"13000:14000:-25", "der Schritt muss größer als 0 sein"},
        {"14000:13000:25", "das Ende liegt unter dem Anfang"},
        {"13000.5:14000:25", "'13000.5' ist kein gültiger Gleitkommawert"},  // "," is the separator here
        {"13000:abc:25", "'abc' ist kein gültiger Gleitkommawert"},
        {"13000:14000:", "'' ist kein gültiger Gleitkommawert"},
        {"0:1:0,00001", "mehr als 100000 Geschwindigkeiten"},
        {"0,1234567890123456789:1:1", "mehr als 18 gültige Ziffern"},
        {"1e30:2e30:1e-30", "zu viele Stellen auseinander"},
    };
    for (const Case& c : cases) {
        try {
            SweepSpeeds(c.range, ',');
            ADD_FAILURE() << c.range << " was accepted";
        } catch (const SweepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.range << ": " << e.what();
        }
    }
}

SweepSettings ThreeSpeeds() {
    SweepSettings settings;
    settings.Speeds = {"13000", "13000,5", "13001"};
    settings.DecimalSeparator = ',';
    return settings;
}

TEST(SweepLaunches, SpeedOrderJupiterFirstAndShards) {
    SweepSettings settings = ThreeSpeeds();
    std::vector<std::string> names;
    for (const Launch& l : AllLaunches(settings)) names.push_back(l.SpeedText + (l.JupiterOn ? "+" : "-"));
    EXPECT_EQ(names, (std::vector<std::string>{"13000+", "13000-", "13000,5+", "13000,5-", "13001+", "13001-"}));
    settings.Jupiter = JupiterChoice::Off;
    EXPECT_EQ(AllLaunches(settings).size(), 3u);
    EXPECT_FALSE(AllLaunches(settings)[0].JupiterOn);

    // Shards K/N take every N-th launch from the K-th; together all of them once.
    settings.Jupiter = JupiterChoice::Both;
    settings.ShardCount = 4;
    std::vector<std::string> sharded;
    for (int k = 1; k <= 4; ++k) {
        settings.Shard = k;
        for (const Launch& l : ShardLaunches(settings)) sharded.push_back(l.SpeedText + (l.JupiterOn ? "+" : "-"));
    }
    std::sort(sharded.begin(), sharded.end());
    std::sort(names.begin(), names.end());
    settings.Jupiter = JupiterChoice::Both;
    std::vector<std::string> all;
    for (const Launch& l : AllLaunches(settings)) all.push_back(l.SpeedText + (l.JupiterOn ? "+" : "-"));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sharded, all);
    settings.Shard = 2;
    ASSERT_EQ(ShardLaunches(settings).size(), 2u);
    EXPECT_EQ(ShardLaunches(settings)[1].SpeedText, "13001");  // launches 2 and 6
}

TEST(SweepLine, FieldsQuotedEmptyWhereNothingHappened) {
    RunSummary summary;
    summary.Steps = 12000;
    summary.EndSpeed = 42643.5L;
    summary.EndSunDistance = 1.5e11L;
    // No auto-pause, no step: four empty fields.
    summary.Closest = JupiterApproach{};
    EXPECT_EQ(SweepLine({"13000,5", false}, summary), "\"13000,5\",0,12000,,,,,42643.5,150000000000");
    summary.AutoPauseStep = 10;
    summary.AutoPauseTime = 31557600.0L * 2.5L;
    summary.Closest = {2.25e9L, 64.0L};
    const std::string line = SweepLine({"13000", true}, summary);
    EXPECT_EQ(line, "13000,1,12000,78894000,2.5,2250000000,64,42643.5,150000000000");
    const std::vector<std::string> fields = SweepFields("\"13000,5\",0,12000,,,,,42643.5,150000000000");
    EXPECT_EQ(fields[0], "13000,5");
    EXPECT_EQ(fields[3], "");
    EXPECT_THROW(SweepFields("13000,1,2"), SweepError);
    EXPECT_THROW(SweepFields("\"13000,1,2,,,,,,"), SweepError);
}

std::string Csv(const std::vector<std::string>& lines) {
    std::string csv = std::string(kSweepCsvHeader) + '\n';
    for (const std::string& l : lines) csv += l + '\n';
    return csv;
}

TEST(SweepMerge, ShardsInAnyOrderGiveTheOneFile) {
    const std::string a = "\"13000,5\",1,1,,,,,1,1", b = "\"13000,5\",0,2,,,,,1,1", c = "13001,1,3,,,,,1,1",
                      d = "9999,0,4,,,,,1,1", e = "-5,1,5,,,,,1,1";
    // Value order, not text order: -5 < 9999 < 13000,5 < 13001.
    const std::string expected = Csv({e, d, a, b, c});
    EXPECT_EQ(MergeSweepFiles({{"2", Csv({b, c})}, {"1", Csv({e, d, a})}}), expected);
    EXPECT_EQ(MergeSweepFiles({{"1", Csv({c, a})}, {"2", Csv({})}, {"3", Csv({d, b, e})}}), expected);
    const std::string noLastNewline = Csv({a}).substr(0, Csv({a}).size() - 1);
    EXPECT_EQ(MergeSweepFiles({{"x", noLastNewline}}), Csv({a}));
}

TEST(SweepMerge, RefusesWhatIsNoSweepOrTwice) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;
    };
    const Case cases[] = {
        {{{"a.csv", "step,time_s\n1,2\n"}}, "'a.csv' ist keine Sweep-Datei"},
        {{{"a.csv", ""}}, "'a.csv' ist keine Sweep-Datei"},
        {{{"a.csv", Csv({"13000,1,1,,,,,1,1"})}, {"b.csv", Csv({"13000,1,9,,,,,1,1"})}}, "steht schon in einer anderen Zeile"},
        {{{"a.csv", Csv({"13000,2,1,,,,,1,1"})}}, "Jupiter ist weder 1 noch 0"},
        {{{"a.csv", Csv({"13000,1"})}}, "keine Zeile eines Sweeps"},
        {{{"a.csv", Csv({"x,1,1,,,,,1,1"})}}, "'x' ist kein gültiger Gleitkommawert"},
    };
    for (const Case& c : cases) {
        try {
            MergeSweepFiles(c.files);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const SweepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

class SweepJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() / ("journal-" + std::to_string(getpid()))).string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    std::string path_;
};

TEST_F(SweepJournalTest, KeepsFinishedLinesAcrossProcessesAndDropsACutLine) {
    const SweepSettings settings = ThreeSpeeds();
    {
        SweepJournal journal(path_, settings);
        EXPECT_EQ(journal.Find({"13000", true}), nullptr);
        journal.Append("13000,1,5,,,,,1,1");
    }
    const std::string settingsLine = Read().substr(0, Read().find('\n'));
    EXPECT_EQ(settingsLine, "#raumsonde-sim Sweep-Journal until=autopause max_steps=-1 decimal_separator=,");
    // A crash in the middle of the next line.
    Write(Read() + "\"13000,5\",0,7,,");
    {
        SweepJournal journal(path_, settings);
        ASSERT_NE(journal.Find({"13000", true}), nullptr);
        EXPECT_EQ(*journal.Find({"13000", true}), "13000,1,5,,,,,1,1");
        EXPECT_EQ(journal.Find({"13000", false}), nullptr);
        EXPECT_EQ(journal.Find({"13000,5", false}), nullptr);
        journal.Append("\"13000,5\",0,7,,,,,1,1");
    }
    EXPECT_EQ(Read(), settingsLine + "\n13000,1,5,,,,,1,1\n\"13000,5\",0,7,,,,,1,1\n");
}

TEST_F(SweepJournalTest, RefusesAJournalOfOtherSettingsOrNone) {
    { SweepJournal journal(path_, ThreeSpeeds()); }
    SweepSettings other = ThreeSpeeds();
    other.MaxSteps = 12000;
    try {
        SweepJournal journal(path_, other);
        ADD_FAILURE() << "other settings accepted";
    } catch (const SweepError& e) {
        EXPECT_NE(std::string(e.what()).find("anderen Einstellungen"), std::string::npos) << e.what();
    }
    Write(Csv({"13000,1,5,,,,,1,1"}));
    EXPECT_THROW(SweepJournal(path_, ThreeSpeeds()), SweepError);
    EXPECT_EQ(Read(), Csv({"13000,1,5,,,,,1,1"}));  // left as it was
}

}  // namespace
}  // namespace raumsonde
