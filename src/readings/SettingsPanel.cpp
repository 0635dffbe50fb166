/*
 * Shows the settings of a test in a combo box and a column of text boxes, and turns an edit into a
 * changed copy of the test handed to m_apply. An edit enters by onReference or onEdited and goes
 * on to take. The panel's own m_test is replaced only in display, so whoever applies the change
 * has to call display again for the panel to follow. m_filling keeps the changes made by fill from
 * coming back as edits, and a visible refusal keeps fill from overwriting the boxes.
 */
#include "SettingsPanel.h"

#include "core/LoadTestReport.h"
#include "core/numeri.h"
#include "ui/Twips.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

SettingsPanel::SettingsPanel(ApplyReadings apply, QWidget *parent)
    : QWidget(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("PnlLimiti"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    // In a narrow tab a box goes under its label rather than out of sight.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_reference = new QComboBox(this);
    m_reference->setObjectName(QStringLiteral("CmbRiferimento"));
    // The first item added to an empty combo box already changes its index, so fill has to hold
    // m_filling up while it adds them.
    connect(m_reference, &QComboBox::currentIndexChanged, this, &SettingsPanel::onReference);
    form->addRow(QStringLiteral("Comparatore di riferimento"), m_reference);
    m_residual = addBox(QStringLiteral("TxtLimiteResiduo"), Box::Residual);
    form->addRow(QStringLiteral("Rapporto residuo massimo [%]"), m_residual);
    m_linearity = addBox(QStringLiteral("TxtLimiteLinearita"), Box::Linearity);
    form->addRow(QStringLiteral("Indice di linearità massimo [%]"), m_linearity);
    m_tolerance = addBox(QStringLiteral("TxtTolleranza"), Box::Tolerance);
    form->addRow(QStringLiteral("Tolleranza di stabilizzazione [mm]"), m_tolerance);
    m_calculated = addBox(QStringLiteral("TxtFrecciaCalcolata"), Box::Calculated);
    form->addRow(QStringLiteral("Freccia calcolata per il carico applicato [mm]"), m_calculated);
    m_testLoad = addBox(QStringLiteral("TxtCaricoProva"), Box::TestLoad);
    form->addRow(QStringLiteral("Carico di prova [kg/m²]"), m_testLoad);
    m_laterCycle = addBox(QStringLiteral("TxtLimiteCicli"), Box::LaterCycle);
    form->addRow(QStringLiteral("Rapporto residuo dei cicli successivi [%]"), m_laterCycle);
    m_minimumHold = addBox(QStringLiteral("TxtDurataMinima"), Box::MinimumHold);
    form->addRow(QStringLiteral("Durata minima al carico massimo [h]"), m_minimumHold);
    m_temperatureSpan = addBox(QStringLiteral("TxtEscursioneTemperatura"), Box::TemperatureSpan);
    form->addRow(QStringLiteral("Escursione di temperatura ammessa [°C]"), m_temperatureSpan);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("LblRifiutoLimiti"));
    m_refusal->setWordWrap(true);
    QPalette palette = m_refusal->palette();
    palette.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_refusal->setPalette(palette);
    m_refusal->hide();
    form->addRow(m_refusal);
}

QLineEdit *SettingsPanel::addBox(const QString &name, Box box)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMaxLength(30);
    // Wide enough for a limit and its default; a narrower tab puts the box under its label.
    edit->setMinimumWidth(Twips::toPixels(1500));
    // The lambda carries which box was left, so that onEdited serves them all.
    connect(edit, &QLineEdit::editingFinished, this, [this, box] { onEdited(box); });
    return edit;
}

// 0.07 * 100 gives 7.000000000000001 in floating point; rounded to nine decimals it shows as "7".
QString SettingsPanel::percentForm(double fraction)
{
    // Typed percents come back as they were typed, without the noise of the division.
    return shortestDecimalComma(std::round(fraction * 100 * 1e9) / 1e9);
}

QString SettingsPanel::refusal() const
{
    // isHidden rather than isVisible: a refusal still stands while the panel itself is out of
    // sight, for instance in a tab that is not the current one.
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

void SettingsPanel::display(const LoadTest &test, const Defaults &defaults)
{
    // The count forces the first fill, when a test equal to the default one would otherwise leave
    // the combo box empty.
    const bool same = test.settings() == m_test.settings() && test.gauges() == m_test.gauges() &&
                      defaults == m_defaults && m_reference->count() > 0;
    // Replaced even when the boxes need no filling: take builds its result on m_test, and an older
    // copy would bring older readings back with the new settings.
    m_test = test;
    m_defaults = defaults;
    if (!same)
        fill();
}

void SettingsPanel::fill()
{
    m_filling = true;
    const LoadTestSettings &s = m_test.settings();
    m_reference->clear();
    const qsizetype reference = m_test.referenceGauge();
    for (qsizetype g = 0; g < m_test.gauges().size(); ++g) {
        if (m_test.gauges()[g].position != GaugePosition::Midspan)
            continue;
        m_reference->addItem(m_test.gauges()[g].name);
        if (g == reference)
            m_reference->setCurrentIndex(m_reference->count() - 1);
    }
    // This entry also keeps the count above 0, which display reads as "already filled". It cannot
    // be taken for a gauge, since onReference stops when there is no reference gauge.
    if (m_reference->count() == 0)
        m_reference->addItem(QStringLiteral("(nessun comparatore in mezzeria)"));
    m_reference->setEnabled(reference >= 0);
    // A box whose text was refused keeps it until it is corrected.
    if (refusal().isEmpty()) {
        m_residual->setText(percentForm(s.residualLimit));
        m_linearity->setText(percentForm(s.linearityLimit));
        // An optional value that is not set leaves its box blank, so that the placeholder below
        // shows what stands in for it.
        m_tolerance->setText(s.settlingTolerance ? shortestDecimalComma(*s.settlingTolerance)
                                                 : QString());
        m_calculated->setText(s.calculatedDeflection ? shortestDecimalComma(*s.calculatedDeflection)
                                                     : QString());
        m_testLoad->setText(s.testLoad ? shortestDecimalComma(*s.testLoad) : QString());
        m_laterCycle->setText(percentForm(s.laterCycleLimit));
        m_minimumHold->setText(shortestDecimalComma(s.minimumHold));
        m_temperatureSpan->setText(shortestDecimalComma(s.temperatureSpan));
    }
    // Placeholders are renewed even while a refusal stands, since they touch no typed text.
    m_tolerance->setPlaceholderText(
        reference >= 0 ? QStringLiteral("%1 (risoluzione di %2)")
                             .arg(shortestDecimalComma(m_test.gauges()[reference].resolution, 2),
                                  m_test.gauges()[reference].name)
                       : QStringLiteral("risoluzione del riferimento"));
    m_calculated->setPlaceholderText(m_defaults.calculated
                                         ? QStringLiteral("%1 (per il carico massimo applicato)")
                                               .arg(deflectionText(m_defaults.calculated))
                                         : QStringLiteral("non disponibile: scriverla"));
    m_testLoad->setPlaceholderText(
        QStringLiteral("%1 (carico di prova del lavoro)").arg(loadText(m_defaults.testLoad)));
    m_minimumHold->setToolTip(QStringLiteral("0: la durata non è verificata"));
    m_filling = false;
}

// Stores the gauge by its name, which is the text fill gave the item. An index of -1 comes when
// the combo box is cleared.
void SettingsPanel::onReference(int item)
{
    if (m_filling || item < 0 || m_test.referenceGauge() < 0)
        return;
    LoadTestSettings settings = m_test.settings();
    settings.referenceGauge = m_reference->itemText(item);
    take(settings);
}

// Puts the value of one box into settings, which must be a copy the caller can throw away: it may
// already be changed when the final check refuses it. An empty box is not an error, it gives the
// default or unsets the value.
Esito SettingsPanel::read(Box box, const QString &text, LoadTestSettings &settings) const
{
    const QString trimmed = text.trimmed();
    const std::optional<double> value = readDecimal(trimmed);
    if (!trimmed.isEmpty() && !value)
        return Esito::rifiuto(
            QStringLiteral("«%1» non è un numero (in %2).").arg(trimmed, unitOf(box)));
    switch (box) {
    case Box::Residual:
        // Percent boxes are kept as fractions: "25" becomes 0.25.
        settings.residualLimit = value ? *value / 100 : LoadTestSettings::defaultResidualLimit;
        break;
    case Box::Linearity:
        settings.linearityLimit = value ? *value / 100 : LoadTestSettings::defaultLinearityLimit;
        break;
    case Box::Tolerance:
        settings.settlingTolerance = value;
        break;
    case Box::Calculated:
        settings.calculatedDeflection = value;
        break;
    case Box::TestLoad:
        settings.testLoad = value;
        break;
    case Box::LaterCycle:
        settings.laterCycleLimit = value ? *value / 100 : LoadTestSettings::defaultLaterCycleLimit;
        break;
    case Box::MinimumHold:
        // An emptied box gives 0, which means that the duration is not checked.
        settings.minimumHold = value.value_or(0);
        break;
    case Box::TemperatureSpan:
        settings.temperatureSpan = value.value_or(LoadTestSettings::defaultTemperatureSpan);
        break;
    }
    return settings.check();
}

// A Box added without a case of its own would end up at the temperature box, so extend this
// switch, the one in unitOf and the one in read together.
QLineEdit *SettingsPanel::editOf(Box box) const
{
    switch (box) {
    case Box::Residual:
        return m_residual;
    case Box::Linearity:
        return m_linearity;
    case Box::Tolerance:
        return m_tolerance;
    case Box::Calculated:
        return m_calculated;
    case Box::TestLoad:
        return m_testLoad;
    case Box::LaterCycle:
        return m_laterCycle;
    case Box::MinimumHold:
        return m_minimumHold;
    case Box::TemperatureSpan:
        break;
    }
    return m_temperatureSpan;
}

// The unit names the box in the message about a text that is not a number.
QString SettingsPanel::unitOf(Box box)
{
    switch (box) {
    case Box::Residual:
    case Box::Linearity:
    case Box::LaterCycle:
        return QStringLiteral("%");
    case Box::Tolerance:
    case Box::Calculated:
        return QStringLiteral("mm");
    case Box::TestLoad:
        return QStringLiteral("kg/m²");
    case Box::MinimumHold:
        return QStringLiteral("ore");
    case Box::TemperatureSpan:
        break;
    }
    return QStringLiteral("°C");
}

void SettingsPanel::onEdited(Box box)
{
    if (m_filling)
        return;
    QLineEdit *edit = editOf(box);
    // Starts from the settings in force, so that one box changes one value and leaves the others
    // as they are.
    LoadTestSettings settings = m_test.settings();
    const Esito esito = read(box, edit->text(), settings);
    if (!esito.ok()) {
        refuse(esito.errore);
        return;
    }
    // Hidden before take, because fill leaves the boxes alone while a refusal is showing and the
    // accepted value would not be written back in its usual form.
    m_refusal->hide();
    take(settings);
}

// The common end of both kinds of edit. Settings equal to those in force are not applied: "25,0"
// typed over "25" only has its box rewritten.
void SettingsPanel::take(const LoadTestSettings &settings)
{
    if (settings == m_test.settings()) {
        fill(); // an emptied limit shows its default again
        return;
    }
    // The change is tried on a copy, so a refusal by the test leaves m_test as it was.
    LoadTest after = m_test;
    const Esito esito = after.setSettings(settings);
    if (!esito.ok()) {
        refuse(esito.errore);
        return;
    }
    m_apply(after, ReadingsChange::settings());
}

// The visible label is also the state that refusal and fill go by, so showing it is what protects
// the refused text.
void SettingsPanel::refuse(const QString &message)
{
    m_refusal->setText(message);
    m_refusal->show();
}
