#pragma once
// The texts of the look-up dialogs in the user's language: entries of the
// 80000 texts; an entry the texts table lacks keeps the dialog's German text.
#include <QString>
#include <QStringList>

namespace kelpo {

struct LookupTexts {
    QString textSearch = QStringLiteral("&Textsuche");
    QString reset = QStringLiteral("&Rücksetzen");
    QString otherRows = QStringLiteral("A&ndere");
    QString cancel = QStringLiteral("&Abbrechen");
    QString back = QStringLiteral("&Zurück");
    QString fullTextKey = QStringLiteral("F2 - Anzeige Kompletttext");
    QString fullContentKey = QStringLiteral("F3 - Anzeige Komplettinhalt");
    QString availableFields = QStringLiteral("Verfügbare Felder");
    QString textSearchCaption = QStringLiteral("Klartextsuche ");   // the field's label follows
    QString characters = QStringLiteral("Zeichenfolge");
    QString searchKind = QStringLiteral("Suchart");
    QStringList searchKinds{QStringLiteral("Fragment"), QStringLiteral("Fragment (linksbündig) Groß-/Kleinschreibung"),
                            QStringLiteral("Exakte Übereinstimmung Groß-/Kleinschreibung")};
    QString enterCharacters = QStringLiteral("Geben Sie die Zeichenfolge ein, nach der gesucht werden soll");
    QString noData = QStringLiteral("Keine Daten gefunden");

    // The first of the 80000 entries, in the order of the members above.
    static constexpr int kFirstEntry = 960;

    // The texts of the loaded 80000 list.
    static LookupTexts current();
};

} // namespace kelpo
