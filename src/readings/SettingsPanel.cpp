#include "SettingsPanel.h"

#include "core/LoadTestReport.h"
#include "core/numeri.h"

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
    m_reference = new QComboBox(this);
    m_reference->setObjectName(QStringLiteral("CmbRiferimento"));
    connect(m_reference, &QComboBox::currentIndexChanged, this, &SettingsPanel::onReference);
    form->addRow(QStringLiteral("Comparatore di riferimento"), m_reference);
    m_residual = addBox(QStringLiteral("TxtLimiteResiduo"), Box::Residual);
    form->addRow(QStringLiteral("Rapporto residuo massimo [%]"), m_residual);
    m_linearity = addBox(QStringLiteral("TxtLimiteLinearita"), Box::Linearity);
    form->addRow(QStringLiteral("Indice di linearità massimo [%]"), m_linearity);
    m_tolerance = addBox(QStringLiteral("TxtTolleranza"), Box::Tolerance);
    form->addRow(QStringLiteral("Tolleranza di stabilizzazione [mm]"), m_tolerance);
    m_calculated = addBox(QStringLiteral("TxtFrecciaCalcolata"), Box::Calculated);
    form->addRow(QStringLiteral("Freccia calcolata [mm]"), m_calculated);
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
    connect(edit, &QLineEdit::editingFinished, this, [this, box] { onEdited(box); });
    return edit;
}

QString SettingsPanel::percentForm(double fraction)
{
    // Typed percents come back as they were typed, without the noise of the division.
    return shortestDecimalComma(std::round(fraction * 100 * 1e9) / 1e9);
}

QString SettingsPanel::refusal() const
{
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

void SettingsPanel::display(const LoadTest &test, double jobDeflection)
{
    const bool same = test.settings() == m_test.settings() && test.gauges() == m_test.gauges() &&
                      jobDeflection == m_jobDeflection && m_reference->count() > 0;
    m_test = test;
    m_jobDeflection = jobDeflection;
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
    if (m_reference->count() == 0)
        m_reference->addItem(QStringLiteral("(nessun comparatore in mezzeria)"));
    m_reference->setEnabled(reference >= 0);
    // A box whose text was refused keeps it until it is corrected.
    if (refusal().isEmpty()) {
        m_residual->setText(percentForm(s.residualLimit));
        m_linearity->setText(percentForm(s.linearityLimit));
        m_tolerance->setText(s.settlingTolerance ? shortestDecimalComma(*s.settlingTolerance)
                                                 : QString());
        m_calculated->setText(s.calculatedDeflection ? shortestDecimalComma(*s.calculatedDeflection)
                                                     : QString());
    }
    m_tolerance->setPlaceholderText(
        reference >= 0 ? QStringLiteral("%1 (risoluzione di %2)")
                             .arg(shortestDecimalComma(m_test.gauges()[reference].resolution, 2),
                                  m_test.gauges()[reference].name)
                       : QStringLiteral("risoluzione del riferimento"));
    m_calculated->setPlaceholderText(
        QStringLiteral("%1 (freccia teorica del lavoro)").arg(deflectionText(m_jobDeflection)));
    m_filling = false;
}

void SettingsPanel::onReference(int item)
{
    if (m_filling || item < 0 || m_test.referenceGauge() < 0)
        return;
    LoadTestSettings settings = m_test.settings();
    settings.referenceGauge = m_reference->itemText(item);
    take(settings);
}

Esito SettingsPanel::read(Box box, const QString &text, LoadTestSettings &settings) const
{
    const QString trimmed = text.trimmed();
    const std::optional<double> value = readDecimal(trimmed);
    if (!trimmed.isEmpty() && !value) {
        const QString unit = box == Box::Residual || box == Box::Linearity ? QStringLiteral("%")
                                                                           : QStringLiteral("mm");
        return Esito::rifiuto(QStringLiteral("«%1» non è un numero (in %2).").arg(trimmed, unit));
    }
    switch (box) {
    case Box::Residual:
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
    }
    return settings.check();
}

void SettingsPanel::onEdited(Box box)
{
    if (m_filling)
        return;
    QLineEdit *edit = box == Box::Residual    ? m_residual
                      : box == Box::Linearity ? m_linearity
                      : box == Box::Tolerance ? m_tolerance
                                              : m_calculated;
    LoadTestSettings settings = m_test.settings();
    const Esito esito = read(box, edit->text(), settings);
    if (!esito.ok()) {
        refuse(esito.errore);
        return;
    }
    m_refusal->hide();
    take(settings);
}

void SettingsPanel::take(const LoadTestSettings &settings)
{
    if (settings == m_test.settings()) {
        fill(); // an emptied limit shows its default again
        return;
    }
    LoadTest after = m_test;
    const Esito esito = after.setSettings(settings);
    if (!esito.ok()) {
        refuse(esito.errore);
        return;
    }
    m_apply(after, ReadingsChange::settings());
}

void SettingsPanel::refuse(const QString &message)
{
    m_refusal->setText(message);
    m_refusal->show();
}
