// The window's analysis of added items on the worker pool: what it reads equals reading the
// items one after the other, and its progress window and cancel work between chunks.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <variant>

#include "../metadata/MixedJpegFiles.h"
#include "BatchList.h"
#include "GuiTestUtil.h"
#include "MainU.h"
#include "MetadataPrefetch.h"
#include "ProgressAddU.h"
#include "RenInfo.h"
#include "metadata.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TGuiSandbox;
using morvtest::WriteFile;

namespace {

// count files in folder and its subfolder "sub", a fifth of them there.
void MakeJpegFolder(const std::string& folder, int count) {
    for (int n = 0; n < count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", n);
        WriteFile(folder + (n % 5 == 4 ? "/sub/" : "/") + name, morvtest::MixedJpegFile(n));
    }
}

std::string PropertyText(const TRenInfoValue& v) {
    std::ostringstream out;
    out << std::setprecision(17);
    std::visit(
        [&](const auto& x) {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::vector<std::string>>) {
                for (const std::string& s : x) out << s << ',';
            } else {
                out << x;
            }
        },
        v);
    return out.str();
}

// Everything the window knows of an item after a test run: every published property (file
// data, canonical metadata values, new name, status) and the reader's keys and values.
std::vector<std::string> ItemState(const TBatchList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        TRenInfo& item = *list.GetItem(i);
        std::string s;
        for (const TRenInfoProperty& p : TRenInfo::PublishedProperties()) {
            // The first read of a file moves its access time on.
            if (std::string_view(p.Name).find("AccessedDate") != std::string_view::npos) continue;
            TRenInfoValue v;
            if (item.GetPublishedValue(p.Name, v)) s += std::string(p.Name) + "=" + PropertyText(v) + ";";
        }
        s += "|";
        if (item.MetaReader)
            for (const std::string& line : item.MetaReader->Values.GetNameValueList()) s += line + ";";
        out.push_back(std::move(s));
    }
    return out;
}

struct TWindow {
    explicit TWindow(TGuiSandbox& box) {
        box.WriteChosenConfig();
        Config().Load();
        Config().ImageDontAnalyze = false;
        w = std::make_unique<TMorvMain>();
        w->show();
        QTest::qWait(20);
    }
    ~TWindow() { MetadataReadThreads() = 0; }
    std::unique_ptr<TMorvMain> w;
};

}  // namespace

TEST(AnalyzeItems, ThePoolReadsWhatReadingOneAfterTheOtherReads) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir.path() + "/photos";
    MakeJpegFolder(dir, 900);  // more than one chunk, with the progress window
    const std::string morv = box.Dir.path() + "/x.morv";
    WriteFile(morv, R"({"type": "preset", "methods": [{"methodname": "newname", "active": true,
        "mask": "<Img DateOriginal:yyyymmdd_hhnnss>_<Img Model>_<Img Artist>_<FileSize>", "applyto": "name"}]})");
    w.LoadMethodList(morv, false);

    MetadataReadThreads() = 8;
    w.AddFolderContents({dir}, true, "", "", false);
    ASSERT_EQ(w.CurrentItems->Count(), 900);
    w.RunBatch(true);
    const std::vector<std::string> pooled = ItemState(*w.CurrentItems);
    std::vector<std::string> paths;
    for (int i = 0; i < w.CurrentItems->Count(); ++i) paths.push_back(w.CurrentItems->GetItem(i)->Filename);

    // The same paths added as the window did before the pool: all in the list, then each
    // item's ReadFileInfo in turn.
    w.ClearItemList();
    for (const std::string& p : paths) w.CurrentItems->Add(new TRenInfo(p, true));
    for (int i = 0; i < w.CurrentItems->Count(); ++i) w.CurrentItems->GetItem(i)->ReadFileInfo();
    w.ItemsChanged();
    w.RunBatch(true);
    const std::vector<std::string> oneByOne = ItemState(*w.CurrentItems);

    ASSERT_EQ(pooled.size(), oneByOne.size());
    for (size_t i = 0; i < pooled.size(); ++i) EXPECT_EQ(pooled[i], oneByOne[i]) << paths[i];

    // The mix did what it should: values read, dated names, errors among them.
    const auto at = [&](const std::string& name) {
        return std::find(paths.begin(), paths.end(), dir + "/" + name) - paths.begin();
    };
    const TRenInfo& dated = *w.CurrentItems->GetItem(static_cast<int32_t>(at("IMG_0001.jpg")));
    EXPECT_EQ(dated.NewName, "20210301_100107_Model1_Artist1_" + std::to_string(dated.Size) + ".jpg");
    EXPECT_EQ(dated.Width(), 9);
    EXPECT_NE(pooled[at("IMG_0001.jpg")].find("Model=Model1;"), std::string::npos);
    EXPECT_EQ(w.CurrentItems->GetItem(static_cast<int32_t>(at("IMG_0003.jpg")))->Size, 0);
    EXPECT_EQ(w.CurrentItems->GetItem(static_cast<int32_t>(at("sub/IMG_0004.jpg")))->FilesInDir, 180);
    int errors = 0;
    for (int i = 0; i < w.CurrentItems->Count(); ++i) errors += w.CurrentItems->GetItem(i)->ErrorCode != stOk;
    EXPECT_GT(errors, 0);
    EXPECT_LT(errors, 900);
}

TEST(AnalyzeItems, CancelStopsBeforeTheNextChunkAndKeepsTheItems) {
    TGuiSandbox box;
    TWindow t(box);
    TMorvMain& w = *t.w;
    const std::string dir = box.Dir.path() + "/photos";
    MakeJpegFolder(dir, 900);
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());

    // The first look at the progress window, after the first chunk, presses Cancel.
    int shown = -1;
    QTimer::singleShot(0, &w, [&] {
        TProgressAdd* p = TProgressAdd::Form();
        if (!p || !p->isVisible()) return;
        shown = p->ProgressBar1->value();
        p->btnCancel->click();
    });
    EXPECT_FALSE(w.AddItems(paths, 0));
    ASSERT_EQ(w.CurrentItems->Count(), 900);  // the items stay, as one by one they did
    int read = 0;
    while (read < 900 && w.CurrentItems->GetItem(read)->Size >= 0) ++read;
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 900);
    EXPECT_EQ(shown, read);
    for (int i = read; i < 900; ++i) {
        const TRenInfo& item = *w.CurrentItems->GetItem(i);
        ASSERT_EQ(item.Size, -1) << item.Filename;
        EXPECT_EQ(item.ModifiedDate, 0) << item.Filename;
    }
    EXPECT_FALSE(TProgressAdd::Form() && TProgressAdd::Form()->isVisible());

    // Analysing again reads them all.
    w.AnalyzeItems();
    for (int i = 0; i < 900; ++i) ASSERT_GE(w.CurrentItems->GetItem(i)->Size, 0) << i;
}
