#pragma once

#include <QList>
#include <QMap>
#include <QString>

// What the program gives a template beside the archive record: texts, flags for conditional
// sections ({{#x}}...{{/x}}, {{^x}}...{{/x}}) and lists for repeated sections, each item a
// TemplateData of its own. Texts come from the user or a file as much as the archive does (a
// gauge's name), so they are escaped like archive values, whatever the tag.
struct TemplateData
{
    QMap<QString, QString> texts;
    QMap<QString, bool> flags;
    QMap<QString, QList<TemplateData>> lists;

    // Every name the data gives a template, its items' names included.
    QStringList names() const
    {
        QStringList out = texts.keys() + flags.keys() + lists.keys();
        for (const QList<TemplateData> &items : lists)
            for (const TemplateData &item : items)
                for (const QString &name : item.names())
                    if (!out.contains(name))
                        out << name;
        return out;
    }
};
