/*
 * Checks a JSON value against a schema object by walking both together. validate starts check at
 * the root schema with the path "$", and check recurses into array items and listed properties,
 * adding "[i]" or ".key" to the path so each error names where it arose. Errors go into one shared
 * list instead of stopping the walk, so one call reports every violation it reaches. A "$ref" is
 * looked up only under the root's "$defs" through resolve.
 */
#include "jsonschemasubset.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

namespace {

// These are the keywords check accepts. Any other key in a schema object it reaches adds an error,
// and the remaining checks still run. "$schema", "$id", "title" and "description" are accepted but
// never acted on.
const QStringList Known{"$schema", "$id", "title", "description", "$defs", "type", "const", "enum", "required",
                        "properties", "additionalProperties", "items", "minimum", "maximum", "pattern", "$ref"};

// An unknown type name matches nothing. "integer" accepts any double with no fractional part, so
// 3.0 passes and 3.5 fails. "number" accepts integers as well.
bool hasType(const QJsonValue &v, const QString &type)
{
    if (type == QLatin1String("object"))
        return v.isObject();
    if (type == QLatin1String("array"))
        return v.isArray();
    if (type == QLatin1String("string"))
        return v.isString();
    if (type == QLatin1String("boolean"))
        return v.isBool();
    if (type == QLatin1String("null"))
        return v.isNull();
    if (type == QLatin1String("number"))
        return v.isDouble();
    if (type == QLatin1String("integer"))
        return v.isDouble() && v.toDouble() == std::floor(v.toDouble());
    return false;
}

} // namespace

QStringList JsonSchemaSubset::validate(const QJsonValue &document) const
{
    QStringList errors;
    check(document, m_root, QStringLiteral("$"), errors);
    return errors;
}

QJsonObject JsonSchemaSubset::resolve(const QString &ref, const QString &path, QStringList &errors) const
{
    static const QString prefix = QStringLiteral("#/$defs/");
    // Only local references of the form "#/$defs/name" are followed. For "#/$defs/Board" the
    // eight-character prefix is cut off, leaving "Board".
    if (!ref.startsWith(prefix) || !m_root.value("$defs").toObject().contains(ref.mid(prefix.size()))) {
        errors << path + QStringLiteral(": unresolvable $ref ") + ref;
        // An empty schema still lets the caller's recursive check run, but it imposes nothing
        // beyond the error already recorded.
        return {};
    }
    return m_root.value("$defs").toObject().value(ref.mid(prefix.size())).toObject();
}

void JsonSchemaSubset::check(const QJsonValue &v, const QJsonObject &schema, const QString &path,
                             QStringList &errors) const
{
    for (auto it = schema.begin(); it != schema.end(); ++it)
        if (!Known.contains(it.key()))
            errors << path + QStringLiteral(": schema keyword not supported: ") + it.key();

    // A "$ref" stands for the whole schema object. Sibling keywords next to it are not checked;
    // only the referenced definition is.
    if (schema.contains("$ref")) {
        check(v, resolve(schema.value("$ref").toString(), path, errors), path, errors);
        return;
    }
    if (schema.contains("type")) {
        const QJsonValue t = schema.value("type");
        QStringList types;
        // type may be one name or an array of names, and the value passes if it has any of them.
        // For example, ["string", "null"] accepts null.
        if (t.isArray())
            for (const QJsonValue &one : t.toArray())
                types << one.toString();
        else
            types << t.toString();
        bool any = false;
        for (const QString &type : types)
            any = any || hasType(v, type);
        if (!any) {
            errors << path + QStringLiteral(": not of type ") + types.join(QLatin1Char('|'));
            // A wrong type ends the checks for this value, so a mismatched object gives one error
            // instead of a cascade from required and properties.
            return;
        }
    }
    if (schema.contains("const") && v != schema.value("const"))
        errors << path + QStringLiteral(": not the constant value");
    if (schema.contains("enum") && !schema.value("enum").toArray().contains(v))
        errors << path + QStringLiteral(": not one of the allowed values");
    // Bounds are inclusive and apply only to numbers. A string under a schema with minimum is
    // never compared.
    if (v.isDouble()) {
        if (schema.contains("minimum") && v.toDouble() < schema.value("minimum").toDouble())
            errors << path + QStringLiteral(": below the minimum");
        if (schema.contains("maximum") && v.toDouble() > schema.value("maximum").toDouble())
            errors << path + QStringLiteral(": above the maximum");
    }
    if (v.isString() && schema.contains("pattern")) {
        // The match is not anchored, so "ab" matches "xaby". A schema must use ^ and $ to demand a
        // whole-string match.
        const QRegularExpression re(schema.value("pattern").toString());
        if (!re.isValid())
            errors << path + QStringLiteral(": bad pattern in the schema");
        else if (!re.match(v.toString()).hasMatch())
            errors << path + QStringLiteral(": \"%1\" does not match %2").arg(v.toString(), re.pattern());
    }
    // Every element is checked against the single items schema. An array-valued items becomes an
    // empty object through toObject and checks nothing.
    if (v.isArray() && schema.contains("items")) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            check(a[i], schema.value("items").toObject(), path + QStringLiteral("[%1]").arg(i), errors);
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (const QJsonValue &key : schema.value("required").toArray())
            if (!o.contains(key.toString()))
                errors << path + QStringLiteral(": missing ") + key.toString();
        const QJsonObject properties = schema.value("properties").toObject();
        // Only a literal false closes the object. Fields not listed under properties are otherwise
        // accepted without any check.
        const bool closed = schema.value("additionalProperties") == QJsonValue(false);
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (properties.contains(it.key()))
                check(it.value(), properties.value(it.key()).toObject(), path + QLatin1Char('.') + it.key(), errors);
            else if (closed)
                errors << path + QStringLiteral(": field not in the schema: ") + it.key();
        }
    }
}
