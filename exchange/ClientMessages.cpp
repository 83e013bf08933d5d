/*
 * Fetches message texts by their index in liste_uebersetzungen_90000 and shows failure texts
 * through F_meldung.
 */
#include "exchange/ClientMessages.h"

#include "controls/Meldung.h"
#include "exchange/ClientUebersetzer.h"

QString exchange::text90(int n)
{
    return n >= 0 && n < liste_uebersetzungen_90000.size() ? liste_uebersetzungen_90000[n].text : QString();
}

void exchange::report(const QString& text)
{
    F_meldung->meldung(text, 1, 0, 0, 2);
}
