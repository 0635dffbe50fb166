#pragma once

#include <QString>
#include <QStringView>

// A text field of the job: empty until first stored, then always exactly N characters, padded
// with blanks on the right or cut. Characters are counted as code points, so a letter outside
// the basic plane is one character and is never split in half.
template <int N> class FixedText
{
public:
    static constexpr int width = N;

    FixedText() = default;
    explicit FixedText(const QString &text) { set(text); }

    void set(const QString &text)
    {
        QString out;
        out.reserve(N + 8);
        int count = 0;
        for (qsizetype i = 0; i < text.size() && count < N; ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            } else {
                out.append(c);
            }
            ++count;
        }
        out.append(QString(N - count, QLatin1Char(' ')));
        m_text = out;
    }

    FixedText &operator=(const QString &text)
    {
        set(text);
        return *this;
    }

    const QString &value() const { return m_text; }
    operator const QString &() const { return m_text; }
    bool operator==(const FixedText &other) const = default;

private:
    QString m_text;
};
