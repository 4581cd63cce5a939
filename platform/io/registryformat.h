#pragma once

#include "platform/io/registry.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The registry as a tree, and its text form: the ".reg" file that the
// registry's own editor exports and imports (version 5.00). A person can read
// and edit it, and settings carry across between systems as a plain file.
namespace zendrilo::regfile {

struct Value {
    QString name; // empty for the key's default value, "@" in the file
    RegType type = RegType::None;
    QByteArray data;
    QStringList comments; // the ";" lines that stood above it, kept on rewrite
    // Its own lines as the file held them, when it went on over several:
    // written back as they stand. Whoever changes type or data clears it.
    QString text;
};

struct Key {
    QString name;
    // The ";" lines above its section; for the root, those after the last
    // entry of the file.
    QStringList comments;
    // For the root: the ";" lines right under the header line.
    QStringList headerComments;
    std::vector<Value> values; // in the order they were first set
    std::vector<Key> subkeys;  // sorted by name without regard to case

    Key* subkey(const QString& name);
    const Key* subkey(const QString& name) const;
    // The subkey of that name, added in its sorted place when missing.
    Key& ensureSubkey(const QString& name);
    bool removeSubkey(const QString& name);

    const Value* value(const QString& name) const;
    void setValue(Value value);
    bool removeValue(const QString& name);

    // A key further down by its path; nothing when one step is missing.
    Key* find(const QStringList& path);
    const Key* find(const QStringList& path) const;
};

// Names of keys are at most this long, names of values at most that long, as
// the registry allows.
inline constexpr qsizetype maxKeyNameLength = 255;
inline constexpr qsizetype maxValueNameLength = 16383;
// Keys nest at most this deep below their hive, as in the registry; it also
// bounds every walk down the tree.
inline constexpr qsizetype maxDepth = 512;

bool isValidKeyName(const QString& name);
bool isValidValueName(const QString& name);

// How a file is written, so that a rewrite keeps what its author chose.
struct TextForm {
    enum class Encoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE };
    Encoding encoding = Encoding::Utf8;
    bool crlf = false;
};

// The whole store: a nameless root whose subkeys are the hives by their full
// names ("HKEY_CURRENT_USER"). Reads UTF-8 (with or without a byte-order
// mark) and UTF-16 of either byte order with its mark; nothing when the text is not a version
// 5.00 file. form, when given, receives the file's encoding and line ends.
std::optional<Key> parse(const QByteArray& bytes, TextForm* form = nullptr);

// Gives the text a piece at a time: puts at most max bytes at to and answers
// how many, 0 at the end, -1 when reading failed.
using ReadFunction = std::function<qint64(char* to, qint64 max)>;

// As above, for text read a piece at a time, so that a large file is never
// held whole. With a branch (names from the root down) the tree holds only
// the key of that path with all below it, and the keys above it without
// their values: enough to read that key, while the rest is only checked.
std::optional<Key> parse(const ReadFunction& read, TextForm* form = nullptr,
                         const QStringList& branch = {});

// The file's text, by default in UTF-8 with LF line ends. Every key that
// holds values or has no subkeys gets its section; parents are implied by
// their children. Comments go back above what they stood above.
QByteArray serialize(const Key& root, TextForm form = {});

} // namespace zendrilo::regfile
