/*
 * Builds the dialog in code, fills it from the settings and writes the choices back when OK is
 * clicked. The constructor makes the controls and ends with LoadSettings, which needs them all;
 * FormShow then does the placing and colouring at each show. A check box that the global settings
 * decide is disabled, and btnOKClick takes that disabled state as the sign to leave the user's own
 * setting alone.
 */
#include "FirstUseU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "FormRows.h"
#include "GuiHelper.h"
#include "LinkLabel.h"
#include "PromptService.h"
#include "QtText.h"
#include "lang.h"
#include "uConfig.h"

namespace morv {

TfrmFirstUse::TfrmFirstUse(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmFirstUse"));
    setWindowTitle(UIQ("firstuseu.caption", "First use"));
    setFixedSize(480, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    lblMessage = new QLabel(
        UIQ("firstuseu.lblmessage",
          "If this is your first use of Morvane you might want to checkout the \"Help getting started\" page from the "
          "user guide. It will quickly help you learn the basic features of the program."),
        this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    layout->addWidget(lblMessage);

    lblHelpGettingStarted = new TLinkLabel(UIQ("firstuseu.lblhelpgettingstarted", "Help getting started"), this);
    lblHelpGettingStarted->setObjectName(QStringLiteral("lblHelpGettingStarted"));
    lblHelpGettingStarted->OnClick = [this] { lblHelpGettingStartedClick(); };
    layout->addWidget(lblHelpGettingStarted);
    layout->addSpacing(8);

    lblLanguage = new QLabel(UIQ("firstuseu.lbllanguage", "Language:"), this);
    lblLanguage->setObjectName(QStringLiteral("lblLanguage"));
    layout->addWidget(lblLanguage);
    cbLanguage = new QComboBox(this);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    lblLanguage->setBuddy(cbLanguage);
    layout->addWidget(cbLanguage);
    layout->addSpacing(8);

    // AddToggles fills both pointers through the addresses given here, so the calls on the boxes
    // below must come after it.
    AddToggles<QCheckBox>(*this, *layout,
                          {{&chkCheckForUpdates, "chkCheckForUpdates",
                            UIQ("firstuseu.chkcheckforupdates", "Check for updates at startup")},
                           {&chkUsageStatistics, "chkUsageStatistics",
                            UIQ("firstuseu.chkusagestatistics", "Send anonymous error reports and usage data")}});
    // Only starting values: LoadSettings at the end of the constructor sets both boxes again from
    // the settings.
    chkCheckForUpdates->setChecked(true);
    chkUsageStatistics->setChecked(true);

    lblPrivacyPolicy = new TLinkLabel(UIQ("firstuseu.lblprivacypolicy", "Privacy policy"), this);
    lblPrivacyPolicy->setObjectName(QStringLiteral("lblPrivacyPolicy"));
    lblPrivacyPolicy->OnClick = [this] { lblPrivacyPolicyClick(); };
    layout->addWidget(lblPrivacyPolicy);
    layout->addStretch(1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(48);
    layout->addWidget(pnlBottom);
    btnOK = new QPushButton(UIQ("firstuseu.btnok", "OK"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // pnlBottom has no layout, so the button keeps this place until FormShow arranges it.
    btnOK->setGeometry(0, 10, 90, 28);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    LoadSettings();
    // Return accepts the choices; the links are reached with Tab.
    cbLanguage->setFocus();
}

void TfrmFirstUse::LoadSettings() {
    // The languages in list order, the configured one selected, else English.
    TConfig& cfg = Config();
    // Each entry shows the language name and carries its code as item data; lookups and btnOKClick
    // go by the code.
    for (const auto& [code, name] : TLang::GetLanguageList())
        cbLanguage->addItem(QString::fromStdString(name), QString::fromStdString(code));
    int index = cbLanguage->findData(QString::fromStdString(cfg.Language));
    // An empty or unlisted code falls back to "en". If that is not listed either, the index is -1,
    // nothing is selected and btnOKClick keeps the configured language.
    if (cfg.Language.empty() || index < 0) index = cbLanguage->findData(QStringLiteral("en"));
    cbLanguage->setCurrentIndex(index);

    chkCheckForUpdates->setChecked(cfg.CheckForUpdatesEnabled());
    // Any global value other than tsUnknown settles the choice, so the box only displays it.
    chkCheckForUpdates->setEnabled(cfg.GlobalSettings.CheckForUpdates == TTriState::tsUnknown);
    // An undecided state counts as checked: tsUnknown differs from tsFalse, so the box is ticked,
    // and OK then stores tsTrue unless the user clears it.
    chkUsageStatistics->setChecked(cfg.ProgramAnalyticsEnabled() != TTriState::tsFalse);
    chkUsageStatistics->setEnabled(cfg.GlobalSettings.ProgramAnalytics == TTriState::tsUnknown);
}

void TfrmFirstUse::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they need no new arrangement.
    if (!event->spontaneous()) FormShow();
}

void TfrmFirstUse::FormShow() {
    TAppGuiHelper::AdjustButtons(*this);
    // Shown while the main window is still being made: centred on the screen.
    if (!parentWidget() || !parentWidget()->isVisible()) TAppGuiHelper::CentreOnOwner(*this);
    // Gives the panel its final width before the button is arranged in it: 480 less the margins of
    // 16 on each side is 448.
    pnlBottom->resize(width() - layout()->contentsMargins().left() - layout()->contentsMargins().right(),
                      pnlBottom->height());
    TAppGuiHelper::ArrangeDialogButton(btnOK);
    for (TLinkLabel* l : {lblHelpGettingStarted, lblPrivacyPolicy}) {
        if (TAppGuiHelper::IsDarkMode()) l->SetLinkColor(Qt::white, true);
        else l->SetLinkColor(QColor(0x00, 0x00, 0xFF), true);
    }
}

void TfrmFirstUse::lblHelpGettingStartedClick() { TAppGuiHelper::OpenHelpPage("gettingstarted"); }
void TfrmFirstUse::lblPrivacyPolicyClick() { TAppGuiHelper::OpenWebPage("/privacy"); }

void TfrmFirstUse::btnOKClick() {
    TConfig& cfg = Config();
    // Without a selection, or with an entry that has no code, both the running language and the
    // stored one stay as they are.
    if (cbLanguage->currentIndex() >= 0) {
        const std::string code = cbLanguage->currentData().toString().toStdString();
        if (!code.empty()) {
            TLang::SetLanguage(code);
            cfg.Language = code;
        }
    }
    // A disabled box shows the global value; storing it would copy that value into the user's own
    // setting.
    if (chkCheckForUpdates->isEnabled()) cfg.MainCheckForUpdates = chkCheckForUpdates->isChecked();
    if (chkUsageStatistics->isEnabled())
        cfg.ProgramAnalytics = chkUsageStatistics->isChecked() ? TTriState::tsTrue : TTriState::tsFalse;
    cfg.Save();
    done(mrOK);
}

}  // namespace morv
