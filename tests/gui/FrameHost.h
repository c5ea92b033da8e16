#pragma once
// A method list on a plain container, as the main window holds it, counting the changes
// its frames raise.
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "JsonUtil.h"
#include "MethodHeaderFrameU.h"
#include "MethodList.h"

namespace morvtest {

struct TFrameHost {
    QWidget Container;
    morv::TMethodList List;
    int Changes = 0;
    TFrameHost() {
        new QVBoxLayout(&Container);
        List.Container = &Container;
        List.OnChange = [this](morv::TMethodUI*) { ++Changes; };
    }
    // A method of the kind from its JSON settings, appended and expanded.
    morv::TMethodUI* Add(const std::string& id, const std::string& settings = "") {
        auto m = morv::CreateBatchMethod(id);
        if (!settings.empty()) m->LoadFromJSON(morv::TJSON::parse(settings));
        morv::TMethodUI* ui = List.InsertMethod(List.Count(), std::move(m));
        ui->Expand();
        return ui;
    }
    // The same, giving its editor frame.
    template <class FrameT>
    FrameT* AddFrame(const std::string& id, const std::string& settings = "") {
        auto* f = dynamic_cast<FrameT*>(Add(id, settings)->Frame);
        EXPECT_NE(f, nullptr) << id;
        return f;
    }
};

}  // namespace morvtest
