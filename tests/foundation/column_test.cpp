/*
 * Checks a list column and the list that holds such columns: what a column takes from JSON and
 * writes back, which caption and sortable flag follow from its type, what text it yields for an
 * item, and how lists are built, searched and reloaded. Columns come from JSON or from a type and
 * a field name, and the list tests compare the integer type codes that JSON uses too. The caption
 * test switches the shared language and must put English back, as other tests here expect English
 * captions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenInfo.h"
#include "column.h"
#include "lang.h"

using namespace morv;

TEST(Column, LoadFromJSON) {
    TColumn c;
    c.LoadFromJSON(TJSON::parse(R"({"type": 3, "field": "DateTaken"})"));
    EXPECT_EQ(c.Caption, "DateTaken");
    EXPECT_EQ(c.Width, 100);
    EXPECT_EQ(c.Alignment, taLeftJustify);
    EXPECT_TRUE(c.Sortable);
    EXPECT_TRUE(c.IsDateColumn());

    // Widths are held within 30 to 1000: 5 becomes 30 and 5000 becomes 1000. A width given as text
    // counts as absent and leaves 100. The word for the alignment compares by case, so "Right" is
    // passed over.
    struct Case { const char* json; int width; TAlignment align; };
    for (const Case& k : std::vector<Case>{{R"({"type": 5, "width": 5})", 30, taLeftJustify},
                                           {R"({"type": 5, "width": 5000})", 1000, taLeftJustify},
                                           {R"({"type": 5, "width": "300"})", 100, taLeftJustify},
                                           {R"({"type": 9, "align": "Right"})", 100, taLeftJustify},
                                           {R"({"type": 9, "align": "right", "width": 77})", 77, taRightJustify}}) {
        TColumn col;
        col.LoadFromJSON(TJSON::parse(k.json));
        EXPECT_EQ(col.Width, k.width) << k.json;
        EXPECT_EQ(col.Alignment, k.align) << k.json;
    }

    // A type that is absent or is text reads as -1, which is why "5" and an empty object give the
    // same message.
    struct Bad { const char* json; const char* message; };
    for (const Bad& b : std::vector<Bad>{{R"({"type": 16})", "Invalid column type: 16"},
                                         {R"({"type": -3})", "Invalid column type: -3"},
                                         {R"({"type": "5"})", "Invalid column type: -1"},
                                         {R"({})", "Invalid column type: -1"}}) {
        TColumn col;
        try {
            col.LoadFromJSON(TJSON::parse(b.json));
            // Reached when the load accepts the bad type; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << b.json;
        } catch (const EColumnError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST(Column, SaveToJSON) {
    // The text is compared, so member order counts too. An empty field and left alignment are left
    // out. A path column made by type starts 150 wide, while one loaded without a width gets 100.
    EXPECT_EQ(TColumn(ctPath, "").SaveToJSON().dump(), R"({"type":7,"width":150})");
    TColumn c(ctMetaData, "Artist");
    c.Alignment = taRightJustify;
    // SetWidth applies the same lower bound as the load, so 20 is saved as 30.
    c.SetWidth(20);
    EXPECT_EQ(c.SaveToJSON().dump(), R"({"type":3,"field":"Artist","width":30,"align":"right"})");
}

TEST(Column, TypesCaptionsAndSortable) {
    // Neither the error column nor those for new values can be sorted. ctNone and ctNone1 both
    // lack a caption but differ in Sortable.
    struct Case { TColumnType type; const char* caption; bool sortable; };
    for (const Case& k : std::vector<Case>{{ctNone, "", true},
                                           {ctNone1, "", false},
                                           {ctError, "Error", false},
                                           {ctFilename, "Filename", true},
                                           {ctNewFilename, "New Filename", false},
                                           {ctNewPath, "New Path", false},
                                           {ctSize, "Size", true},
                                           {ctNewCreatedDate, "New Created Date", false},
                                           {ctModifiedDate, "Modified Date", true},
                                           {ctExtension, "Extension", true},
                                           {ctIndex, "Index", true}}) {
        TColumn c(k.type, "");
        EXPECT_EQ(c.Caption, k.caption) << int(k.type);
        EXPECT_EQ(c.Sortable, k.sortable) << int(k.type);
    }
    TColumn copy = *TColumn::CreateCopy(TColumn(ctMetaData, "ISO"));
    EXPECT_EQ(copy.Caption, "ISO");
    // Whether a metadata column holds a date depends on its field: "DateTaken" does, "ISO" does
    // not.
    EXPECT_FALSE(copy.IsDateColumn());
}

TEST(Column, CaptionTakesTheLanguageWhenSet) {
    // The caption is fixed when the column is made. This one keeps "Filename" after the switch, so
    // a change of language needs new columns.
    TColumn before(ctFilename, "");
    TLang::SetLanguage("de");
    TColumn after(ctFilename, "");
    EXPECT_EQ(after.Caption, "Dateiname");
    EXPECT_EQ(before.Caption, "Filename");
    TLang::SetLanguage("en");
}

TEST(Column, ValuesOfAnItem) {
    TRenInfo file("/nonexistent/folder/photo.jpg", true);
    file.NewName = "new.jpg";
    file.SetNewPath("/other/");
    // Index counts from 0 and the column shows it from 1, so 4 appears as "5".
    file.Index = 4;
    file.Size = 2048;
    file.SetErrorCode(116);
    TRenInfo folder("/nonexistent/folder/sub.d", false);

    EXPECT_EQ(TColumn(ctFilename, "").GetValue(file), "photo.jpg");
    EXPECT_EQ(TColumn(ctFilename, "").GetValue(folder), "sub.d");
    EXPECT_EQ(TColumn(ctPath, "").GetValue(file), "/nonexistent/folder/");
    EXPECT_EQ(TColumn(ctExtension, "").GetValue(file), ".jpg");
    EXPECT_EQ(TColumn(ctIndex, "").GetValue(file), "5");
    EXPECT_EQ(TColumn(ctError, "").GetValue(file), "Invalid tag");
    EXPECT_EQ(TColumn(ctNone, "").GetValue(file), "");
    EXPECT_EQ(TColumn(ctSize, "").GetValue(file), file.SizeText());
    // Sorting uses the plain byte count instead of the display text. A folder gives -1, which
    // keeps it apart from a file of 0 bytes.
    EXPECT_EQ(TColumn(ctSize, "").GetSortText(file), "2048");
    EXPECT_EQ(TColumn(ctSize, "").GetSortText(folder), "-1");
    EXPECT_EQ(TColumn(ctNewFilename, "").GetValue(file), "new.jpg");
    EXPECT_EQ(TColumn(ctNewPath, "").GetValue(file), "/other/");
    // An unchecked item shows nothing in the columns for new values, although NewName and the new
    // path are still set.
    file.Checked = false;
    for (TColumnType t : {ctNewFilename, ctNewPath, ctNewCreatedDate, ctNewModifiedDate})
        EXPECT_EQ(TColumn(t, "").GetValue(file), "") << int(t);
}

TEST(ColumnList, DefaultAndAllColumns) {
    auto types = [](const TColumnList& l) {
        std::vector<int> t;
        for (int i = 0; i < l.Count(); ++i) t.push_back(l[i].ColumnType);
        return t;
    };
    EXPECT_EQ(types(TColumnList::CreateDefaultColumns()), (std::vector<int>{5, 6, 7, 4}));
    const TColumnList files = TColumnList::CreateAllColumns(false);
    EXPECT_EQ(types(files), (std::vector<int>{5, 6, 7, 8, 4, 14, 10, 11, 12, 13, 15, 9}));
    // Position 11 is type 9. The same type loaded from JSON was aligned left above, so the right
    // alignment comes from building this list.
    EXPECT_EQ(files[11].Alignment, taRightJustify);
    EXPECT_EQ(files[0].Alignment, taLeftJustify);
    EXPECT_EQ(types(TColumnList::CreateAllColumns(true)), (std::vector<int>{5, 6, 7, 8, 4, 10, 11, 12, 13, 15}));
}

TEST(ColumnList, NewPathColumnAndSearch) {
    TColumnList l = TColumnList::CreateDefaultColumns();
    // Adding twice gives one column: 4 defaults and 1 make 5, with the new one last at index 4.
    // Removing it twice does no harm either.
    l.AddNewPathColumn();
    l.AddNewPathColumn();
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.IndexOfType(ctNewPath), 4);
    l.RemoveNewPathColumn();
    EXPECT_EQ(l.IndexOfType(ctNewPath), -1);
    l.RemoveNewPathColumn();
    EXPECT_EQ(l.Count(), 4);

    l.Add(TColumn::CreateWithType(ctMetaData, "Artist"));
    l.Add(TColumn::CreateWithType(ctMetaData, "Album"));
    // Metadata columns share one type, so the field tells them apart, compared by case. An empty
    // field matches the first column of the type, here "Artist" at 4.
    EXPECT_EQ(l.IndexOfType(ctMetaData, "Album"), 5);
    EXPECT_EQ(l.IndexOfType(ctMetaData, ""), 4);
    EXPECT_EQ(l.IndexOfType(ctMetaData, "album"), -1);
    // The pointer leads to the element inside the list, not to a copy.
    EXPECT_EQ(l.FindColumn(ctMetaData, "Album"), &l[5]);
    EXPECT_EQ(l.FindColumn(ctSize), nullptr);
}

TEST(ColumnList, LoadFromJSON) {
    TColumnList l = TColumnList::CreateDefaultColumns();
    l.LoadFromJSON(nullptr);
    EXPECT_EQ(l.Count(), 4);

    const TJSON good = TJSON::parse(R"([{"type": 5, "width": 200}, {"type": 3, "field": "ISO", "align": "right"}])");
    // A load replaces the columns: the 4 defaults give way to the 2 read.
    l.LoadFromJSON(&good);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[0].Width, 200);
    EXPECT_EQ(l[1].Caption, "ISO");
    EXPECT_EQ(l.SaveToJSON(), TJSON::parse(R"([{"type": 5, "width": 200},
        {"type": 3, "field": "ISO", "width": 100, "align": "right"}])"));

    for (const char* bad : {R"([{"type": 7}, 3, {"type": 5}])", R"([{"type": 7}, {"type": 99}, {"type": 5}])"}) {
        const TJSON j = TJSON::parse(bad);
        // The list still holds other columns at this point, so the count of 1 also shows that old
        // columns are dropped before reading starts.
        EXPECT_THROW(l.LoadFromJSON(&j), EColumnError) << bad;
        ASSERT_EQ(l.Count(), 1) << bad;  // the columns read before the bad element
        EXPECT_EQ(l[0].ColumnType, ctPath);
    }
}
