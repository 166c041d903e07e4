#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// A validator of the JSON Schema keywords the tree's schemas use: type (one or
// a list), const, enum, required, properties, additionalProperties (false),
// items, minimum, maximum, pattern and $ref into "#/$defs/". A keyword it does
// not know is reported as an error, so a schema cannot lean on a check that is
// silently skipped.
class JsonSchemaSubset {
public:
    explicit JsonSchemaSubset(const QJsonObject &schema) : m_root(schema) {}

    // Every violation, as "path: what"; empty when the document conforms.
    QStringList validate(const QJsonValue &document) const;

private:
    void check(const QJsonValue &value, const QJsonObject &schema, const QString &path, QStringList &errors) const;
    QJsonObject resolve(const QString &ref, const QString &path, QStringList &errors) const;

    QJsonObject m_root;
};
