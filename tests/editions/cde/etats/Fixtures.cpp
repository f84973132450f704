/*
 * Builds one record of each type for the tests that encode whole sheets and read them back. The
 * templates of the header fill the common fields, then each record is completed here with the
 * fields proper to it. The list is made anew at each call, so a test may change its own copy.
 */
#include "Fixtures.h"

namespace test {

QList<TEnregComposant> EnregsDeChaqueType() {
    TEnregXLabel xlabel = label<TEnregXLabel>(QStringLiteral("Tampon"));
    xlabel.Angle = -45;
    // The template sets 2. As this field does not go to the file, a record read back could not
    // equal one that kept that value, so it is returned to 0 here.
    xlabel.Alignement = 0; // not stored
    TEnregImage image{cadre(), QStringLiteral("/images/logo.png"), esFDP, true};
    TEnregRupture rupture;
    // The assignment through the base reference copies the band fields only; the break's own
    // fields follow.
    static_cast<TEnregBande&>(rupture) = bande(tbDebutRupture);
    rupture.SautPage = true;
    rupture.Lecture = true;
    rupture.ChampRupture = QStringLiteral("COMPTE");
    TEnregRubrique rubrique = dyna<TEnregRubrique>(QStringLiteral("RUB"));
    rubrique.LongueurMax = 12;
    TEnregChart chart;
    chart.Cadre = cadre();
    chart.Pourcentage3D = 15;
    chart.CouleurFond = 0x00C0C0C0;
    chart.CouleurPanneau = 0x00808080;
    chart.Titre = QStringLiteral("Marge");
    chart.Style = esTitre;
    chart.Legende = true;
    chart.Series = EncoderSeriesChart(
        {{QStringLiteral("CA"), 0, QStringLiteral("V"), 255, QStringLiteral("Ventes:\"CA\"")}});
    TEnregCalculDyna calculDyna;
    static_cast<TEnregCalcul&>(calculDyna) = calcul(QStringLiteral("CD"), QStringLiteral("[A]+1"));
    calculDyna.ChampFormule = QStringLiteral("FORMULE");
    TEnregCommentaire commentaire;
    static_cast<TEnregShape&>(commentaire) = shape<TEnregShape>();
    commentaire.Police = police();
    commentaire.CheminCom = QStringLiteral("/dossier/com");
    commentaire.FichierCom = QStringLiteral("note.cmt");
    commentaire.Alignement = 1;
    TEnregBouton bouton{cadre(), QStringLiteral("Calculer"), QStringLiteral("EXECUTER calcul"), esTexte1};
    TEnregOle ole{cadre(), QStringLiteral("/docs/tableau.xls"), esAucun, true};
    return {label<TEnregLabel>(QStringLiteral("Libellé")),
            shape<TEnregShape>(),
            image,
            xlabel,
            bande(),
            rubrique,
            rupture,
            calcul(QStringLiteral("TOTAL"), QStringLiteral("[A]+[B]")),
            chart,
            dyna<TEnregSysteme>(QStringLiteral("DATE")),
            label<TEnregLabelCourt>(QStringLiteral("Court")),
            calculDyna,
            dyna<TEnregDyna>(QStringLiteral("NOM")),
            commentaire,
            shape<TEnregLigneDer>(),
            bouton,
            ole};
}

} // namespace test
