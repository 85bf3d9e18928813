#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>

#include <array>
#include <string>
#include <vector>

#include "gui/common/WindowParts.h"

namespace tessera::gui {

struct GuiContext;
class VersionCheck;

// The language pages, the internet and update-check choices and the two table behaviours. A language picked
// here applies to every window at once; everything else, and the remembered language, only on OK.
class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int Slots = 6;

    explicit TFSoftOptions(GuiContext& ctx, QWidget* parent = nullptr);

    void Set_Lang();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    int page_count() const { return (static_cast<int>(SL_Languages.size()) + 5) / 6; }
    void Btn_NextClick(QPushButton* sender);
    // Slot k (0 to 5) of the page shown was clicked.
    void LangClick(int slot);
    void Update_CheckBox();
    // Starts the check; the link label shows the outcome when the answer arrives.
    void Btn_Check_UpdateClick();
    void Btn_OKClick();

    int Show_Page = 1;
    std::vector<std::string> SL_Languages;
    std::string Language_In_Use;

    TitlePanel title;
    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QWidget* TS_Con_Options;
    QWidget* TS_Soft_Settings;
    QLabel* L_Sel_Lang;
    QLabel* L_Page_Lang;
    std::array<ClickableLabel*, Slots> I_L{};
    std::array<ClickableLabel*, Slots> L_L{};
    QPushButton* Btn_Prev;
    QPushButton* Btn_Next;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    QPushButton* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;
    // Which workspace this run uses: an installed program keeps it apart from the program's own folder.
    QLabel* L_Workspace;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    VersionCheck* version_check;

public slots:
    // Cancel, Escape and the title bar's close: a language picked meanwhile is switched back, so that what
    // is shown is what is remembered.
    void reject() override;

signals:
    // The outcome of a check started by Btn_Check_Update has been shown.
    void check_shown(bool newer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_check_result(bool newer);
    QString language_name(int entry) const;
    // Loads `language` into the string table and re-labels every window.
    void apply_language(const std::string& language);

    GuiContext& ctx_;
};

} // namespace tessera::gui
