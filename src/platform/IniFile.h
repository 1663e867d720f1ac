// A settings file of "[section]" and "key=value" lines. Names ignore case, and the first of two equal names counts.
// The file is read once; a write changes one key of what is on disk at that moment and leaves all other lines alone.
// QSettings does not fit: it splits values at commas, treats backslashes as escapes and drops comments.
#pragma once

#include <QStringList>

class IniFile
{
public:
    // A missing file is an empty one. Raises when the file is unreadable or holds no text.
    explicit IniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    // The one form of all names that the file takes for the same: trimmed, and without regard to case.
    static QString NameOf(const QString& name) { return name.trimmed().toCaseFolded(); }

    // One pair of quotes around the whole value is removed.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // These raise when the file cannot be written. A line break in a value becomes a blank.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteStrings(const QString& section, const QList<std::pair<QString, QString>>& keysAndValues);

private:
    struct Place
    {
        qsizetype Key = -1;         // the line of the key
        qsizetype SectionEnd = -1;  // the line after the section's last entry
    };

    void Load();
    Place Find(const QString& section, const QString& key) const;
    void Put(const QString& section, const QString& key, const QString& value);

    QString FFileName;
    QStringList FLines;
};
