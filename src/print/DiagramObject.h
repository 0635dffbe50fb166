#pragma once

#include "chart/LoadDeflectionData.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextObjectInterface>

class LoadTestAnalysis;
class QTextDocument;

// The load–deflection diagram inside a document's text, drawn by LoadDeflectionChart as the
// readings window draws it: on a PDF page it stays lines and text. The template places it with
// the program's own insert, an image placeholder that embed() turns into this object; its size
// is fixed in millimetres and measured with the resolution of the layout's device, so it is the
// same on screen, on paper and in a PDF.
class DiagramObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int objectType = QTextFormat::UserObject + 1;
    // Within the 170 mm of the text's width, about the window's proportions.
    static constexpr double widthMm = 165;
    static constexpr double heightMm = 105;

    explicit DiagramObject(LoadDeflectionData data, QObject *parent = nullptr);

    // The HTML the template's placeholder receives.
    static QString placeholder();
    // Turns every placeholder of the text into the diagram; the number turned.
    static int embed(QTextDocument &text);
    // What the diagram shows of an analysis: both branches of the first cycle, the later
    // cycles and the calculated line up to P_max, as the readings window shows them.
    static LoadDeflectionData dataOf(const LoadTestAnalysis &analysis);

    const LoadDeflectionData &data() const { return m_data; }

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

private:
    LoadDeflectionData m_data;
};
