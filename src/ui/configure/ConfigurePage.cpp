/*
 * Builds the page of search options and moves its nine values between the controls, a
 * ConfigureValues and the settings storage. One SearchOptionDefault record per option gives a
 * control its object name and start value, and the same record yields the storage key in
 * BindSettings, so the two stay in step. The constructor creates all controls, which the other
 * methods then use without a null check. A new option has to be added to the constructor, Values,
 * SetValues and BindSettings alike.
 */
#include "ui/configure/ConfigurePage.h"

#include "ui/settings/TFormStorage.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/RangeSpinEdit.h"
#include "ui/widgets/WindowColours.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// The object name comes from the option's record and not from the caption, so a caption can be
// reworded without touching the name.
QCheckBox* CheckBox(QWidget* parent, const SearchOptionDefault& option, const char* caption, QRect at)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(option.name));
    box->setGeometry(at);
    box->setChecked(option.Checked());
    return box;
}

RangeSpinEdit* SpinEdit(QWidget* parent, const SearchOptionDefault& option, QRect at)
{
    auto* edit = new RangeSpinEdit(parent);
    edit->setObjectName(QString::fromLatin1(option.name));
    edit->setGeometry(at);
    // Precision and range are set before the value, so that the start value is rounded and bounded
    // by the option's own limits and not by the widget's defaults.
    edit->setDecimals(option.decimals);
    edit->setRange(option.min, option.max);
    edit->setSingleStep(option.step);
    edit->setValue(option.initial);
    return edit;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, QRect at)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at);
    return label;
}

// The position of a text in items is the value that Values reports and the settings keep, so
// reordering the items changes the meaning of stored choices.
RadioGroup* Radios(QWidget* parent, const SearchOptionDefault& option, const char* caption, const QStringList& items,
                   QRect at)
{
    auto* group = new RadioGroup(QString::fromUtf8(caption), items, parent);
    group->setObjectName(QString::fromLatin1(option.name));
    group->setGeometry(at);
    group->SetItemIndex(option.ItemIndex());
    return group;
}

} // namespace

ConfigurePage::ConfigurePage(QWidget* parent) : QWidget(parent)
{
    Panel7 = new QFrame(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setFrameShape(QFrame::Panel);
    Panel7->setFrameShadow(QFrame::Raised);
    FillBackground(Panel7, kNavy);
    QFont panelFont(QStringLiteral("Arial"));
    // A size in pixels fits the controls' fixed pixel rectangles; a size in points would grow with
    // the screen's resolution and could overrun them.
    panelFont.setPixelSize(13);
    Panel7->setFont(panelFont);

    Label15 = new QLabel(QString::fromUtf8("配置:"), Panel7);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setGeometry(4, 2, 133, 27);
    QFont titleFont(QString::fromUtf8("宋体"));
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    Label15->setFont(titleFont);
    QPalette panelPalette = Panel7->palette();
    panelPalette.setColor(QPalette::WindowText, Qt::white);
    Panel7->setPalette(panelPalette);
    // Read after the panel's palette is set, so the title starts from the panel's colours and then
    // replaces the white text with its own colour.
    QPalette titlePalette = Label15->palette();
    titlePalette.setColor(QPalette::WindowText, kInfoBk);
    Label15->setPalette(titlePalette);

    Shape6 = new QFrame(Panel7);
    Shape6->setObjectName(QStringLiteral("Shape6"));
    Shape6->setFrameShape(QFrame::NoFrame);
    // 29 pixels in a strip of 31 leave one pixel free above and below.
    Shape6->setFixedSize(190, 29);
    FillBackground(Shape6, kNavy);

    // The strip spans the top of the page and the shape keeps to its right edge inside the
    // strip's bevel; every other control stays where it is put.
    Panel7->setFixedHeight(31);
    auto* strip = new QHBoxLayout(Panel7);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch();
    strip->addWidget(Shape6);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Panel7);
    // The stretch takes the spare height and so holds the strip at the top.
    column->addStretch();

    // The rectangles are x, y, width and height in page coordinates, so controls start at y 40 to
    // clear the 31-pixel strip.
    cbDeleteToRecycle = CheckBox(this, kDeleteToRecycleDefault, "删除到回收站", {420, 40, 145, 17});
    seFuzzFactor = SpinEdit(this, kFuzzFactorDefault, {208, 56, 61, 21});
    seImageRatio = SpinEdit(this, kImageRatioDefault, {208, 116, 69, 21});
    // CopyPageToManager maps these items by index: 0 to bcNormal, 1 to bcIgnoreOld and 2 to
    // bcCompareAll.
    rgListCreationOptions =
        Radios(this, kListCreationOptionsDefault, "创建列表选项",
               {QString::fromUtf8("标准"), QString::fromUtf8("忽略旧标记"), QString::fromUtf8("比较所有图片")},
               {12, 40, 137, 89});
    // CopyPageToManager stores the opposite of this box in CompareIsParent.
    cbBaseIsParent = CheckBox(this, kBaseIsParentDefault, "在比较后的图片上做标记", {12, 150, 170, 17});
    cbCheckRatio = CheckBox(this, kCheckRatioDefault, "校验比率", {208, 84, 97, 17});
    cbCheckSet = CheckBox(this, kCheckSetDefault, "过滤器灵敏度", {208, 144, 135, 17});
    cbCheckSet->setToolTip(QString::fromUtf8("删除错误列表"));
    // Index 0 scans for both pictures and files, 1 for pictures only and 2 for files only;
    // CopyPageToManager relies on this order.
    rgScanFor =
        Radios(this, kScanForDefault, "扫描为",
               {QString::fromUtf8("灵敏 (图片和文件)"), QString::fromUtf8("只对图片"), QString::fromUtf8("只对文件")},
               {12, 180, 157, 89});
    cbMarkIfCRC = CheckBox(this, kMarkIfCRCDefault, "是否 CRC 校验", {208, 176, 135, 17});

    Label12 = Label(this, "Label12", "微调系数:", {208, 40, 58, 13});
    Label13 = Label(this, "Label13", "图片比较:", {208, 100, 60, 13});

    QWidget* order[] = {cbDeleteToRecycle, seFuzzFactor, seImageRatio, rgListCreationOptions,
                        cbBaseIsParent,    cbCheckRatio, cbCheckSet,   rgScanFor,
                        cbMarkIfCRC};
    // Each call places one control after its predecessor, so the pairs have to be set from first
    // to last to form a single chain.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The page is never made smaller than its controls with the margin they keep on the left, so
    // that a window too small for it scrolls to each of them.
    QRect used;
    // Uniting with the null rectangle at the start gives the first control's own rectangle, so the
    // page's corner at (0, 0) is not drawn in.
    for (const QWidget* control : order)
        used |= control->geometry();
    // QRect's right and bottom are the last pixels inside, hence the + 1. With the rectangles
    // above, the width is 564 + 1 + 12 = 577 and the height 268 + 1 + 12 = 281.
    setMinimumSize(used.right() + 1 + used.left(), used.bottom() + 1 + used.left());
}

ConfigureValues ConfigurePage::Values() const
{
    ConfigureValues v;
    v.DeleteToRecycle = cbDeleteToRecycle->isChecked();
    v.FuzzFactor = seFuzzFactor->Value();
    v.ImageRatio = seImageRatio->Value();
    v.ListCreationOption = rgListCreationOptions->ItemIndex();
    v.BaseIsParent = cbBaseIsParent->isChecked();
    v.CheckRatio = cbCheckRatio->isChecked();
    v.CheckSet = cbCheckSet->isChecked();
    v.ScanFor = rgScanFor->ItemIndex();
    v.MarkIfCRC = cbMarkIfCRC->isChecked();
    return v;
}

// The counterpart of Values: it writes the same nine fields, each to the control that Values reads
// it from.
void ConfigurePage::SetValues(const ConfigureValues& v)
{
    cbDeleteToRecycle->setChecked(v.DeleteToRecycle);
    seFuzzFactor->setValue(v.FuzzFactor);
    seImageRatio->setValue(v.ImageRatio);
    rgListCreationOptions->SetItemIndex(v.ListCreationOption);
    cbBaseIsParent->setChecked(v.BaseIsParent);
    cbCheckRatio->setChecked(v.CheckRatio);
    cbCheckSet->setChecked(v.CheckSet);
    rgScanFor->SetItemIndex(v.ScanFor);
    cbMarkIfCRC->setChecked(v.MarkIfCRC);
}

// Registers a getter and a setter for each control, with the storage type chosen by the kind of
// control: integer for radio groups, boolean for boxes, float for spin edits.
void ConfigurePage::BindSettings(TFormStorage& storage)
{
    const auto bindRadios = [&](const SearchOptionDefault& option, RadioGroup* group) {
        storage.BindInteger(
            TFormStorage::SearchOptionKey(option), [group] { return group->ItemIndex(); },
            [group](int v) { group->SetItemIndex(v); });
    };
    const auto bindBox = [&](const SearchOptionDefault& option, QCheckBox* box) {
        storage.BindBoolean(
            TFormStorage::SearchOptionKey(option), [box] { return box->isChecked(); },
            [box](bool v) { box->setChecked(v); });
    };
    const auto bindSpin = [&](const SearchOptionDefault& option, RangeSpinEdit* edit) {
        storage.BindFloat(
            TFormStorage::SearchOptionKey(option), [edit] { return edit->Value(); },
            [edit](double v) { edit->setValue(v); });
    };
    bindRadios(kListCreationOptionsDefault, rgListCreationOptions);
    bindRadios(kScanForDefault, rgScanFor);
    bindBox(kBaseIsParentDefault, cbBaseIsParent);
    bindSpin(kFuzzFactorDefault, seFuzzFactor);
    bindBox(kCheckRatioDefault, cbCheckRatio);
    bindSpin(kImageRatioDefault, seImageRatio);
    bindBox(kCheckSetDefault, cbCheckSet);
    bindBox(kMarkIfCRCDefault, cbMarkIfCRC);
    bindBox(kDeleteToRecycleDefault, cbDeleteToRecycle);
}
