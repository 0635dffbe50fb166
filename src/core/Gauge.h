#pragma once

#include "Esito.h"
#include "Parsed.h"

#include <QString>
#include <QStringView>

// Where a gauge of the load test reads: at midspan of the loaded strip, at a support (its
// settlement is subtracted), on an unloaded fixed part (a witness: the drift of the frame, taken
// off every other gauge), or elsewhere (shown, never used in the net deflection).
enum class GaugePosition
{
    Midspan,
    Support,
    Other,
    Witness
};

// One dial gauge or displacement transducer of the load test.
struct Gauge
{
    static constexpr int maxNameLength = 10;
    static constexpr double defaultResolution = 0.01;

    QString name;
    GaugePosition position = GaugePosition::Midspan;
    double resolution = defaultResolution; // mm

    bool operator==(const Gauge &other) const = default;

    // "mezzeria", "appoggio", "altro", "testimone": the words the user reads and the files hold.
    static QString positionText(GaugePosition position);

    // The readers of what the user types or a file holds, blanks around the text ignored.
    // A name: 1 to 10 characters, no ";" (the field separator of the files), no control,
    // format (invisible, bidirectional) or line-separating character, no blank at either end.
    static Parsed<QString> parseName(QStringView text);
    // A position: one of the four words, in capitals or not.
    static Parsed<GaugePosition> parsePosition(QStringView text);
    // A resolution: a number above 0 (decimal comma or point); empty gives the default.
    static Parsed<double> parseResolution(QStringView text);

    // Two names that read the same: capitals not counting, composed and decomposed accents alike.
    static bool sameName(const QString &a, const QString &b);

    // The decimals of the resolution (0,01: 2): a reading shows at least as many.
    int decimals() const;

    // The gauge as a whole: a valid name and a resolution above 0. The message names it.
    Esito check() const;
};
