#pragma once
// A frame for the kinds whose editors are not built yet: shows a note and writes nothing.
#include <QLabel>
#include <QVBoxLayout>

#include "MethodHeaderFrameU.h"
#include "QtText.h"

namespace morv {

template <class MethodT>
class TMethodFramePlaceholder : public TMethodFrameOf<MethodT> {
public:
    TMethodFramePlaceholder(QWidget* parent, const std::string& helpKeyword)
        : TMethodFrameOf<MethodT>(parent, helpKeyword) {
        auto* note = new QLabel(UIQ("methodframe.lbleditorpending", "This method is run as stored."), this);
        note->setObjectName(QStringLiteral("lblPending"));
        note->setWordWrap(true);
        this->Panels->addWidget(note);
        this->BuildApplyToPanel(false, false);
        this->InitControls();
    }
    std::string GetSummary() const override { return {}; }

protected:
    void DoLoad() override {}
    void DoWrite() override {}
};

}  // namespace morv
