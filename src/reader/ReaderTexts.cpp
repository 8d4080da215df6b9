// The reader's texts as one table: a row per text, a column per language.
#include "reader/ReaderTexts.h"

namespace qbkview {

namespace {

// English, German, Spanish, Italian, French, Dutch, Esperanto, Portuguese, Afrikaans,
// Swedish, Icelandic, Turkish.
const char* const kTexts[static_cast<int>(T::Count_)][kLanguageCount] = {
    {"&File", "&Datei", "&Archivo", "&File", "&Fichier", "&Bestand", "&Dosiero", "&Arquivo",
     "&Lêer", "&Arkiv", "&Skrá", "&Dosya"},
    {"&Print...", "&Drucken...", "&Imprimir...", "S&tampa...", "&Imprimer...", "Af&drukken...",
     "&Presi...", "&Imprimir...", "&Druk...", "Skriv &ut...", "&Prenta...", "&Yazdır..."},
    {"&Close", "&Schließen", "&Cerrar", "&Chiudi", "&Fermer", "&Sluiten", "&Fermi", "&Fechar",
     "&Sluit", "S&täng", "&Loka", "&Kapat"},
    {"&Edit", "&Bearbeiten", "&Editar", "&Modifica", "É&dition", "Be&werken", "&Redakti", "&Editar",
     "&Redigeer", "&Redigera", "&Breyta", "Dü&zen"},
    {"&Copy", "&Kopieren", "&Copiar", "&Copia", "&Copier", "&Kopiëren", "&Kopii", "&Copiar",
     "&Kopieer", "&Kopiera", "&Afrita", "&Kopyala"},
    {"Select &all", "&Alles markieren", "Seleccionar &todo", "Seleziona &tutto",
     "&Tout sélectionner", "Alles &selecteren", "Elekti ĉ&ion", "Selecionar &tudo", "Kies &alles",
     "Markera &allt", "Velja &allt", "&Tümünü seç"},
    {"&Find on this page...", "Auf dieser Seite &suchen...", "&Buscar en esta página...",
     "&Trova in questa pagina...", "&Rechercher dans cette page...", "&Zoeken op deze pagina...",
     "&Serĉi en ĉi tiu paĝo...", "&Localizar nesta página...", "&Soek op hierdie bladsy...",
     "&Sök på den här sidan...", "&Finna á þessari síðu...", "Bu sayfada &bul..."},
    {"&Go", "&Gehe zu", "&Ir", "&Vai", "&Aller", "&Ga", "&Iri", "&Ir", "&Gaan", "&Gå", "&Fara",
     "&Git"},
    {"&Back", "&Zurück", "&Atrás", "&Indietro", "&Précédent", "&Terug", "&Reen", "&Voltar",
     "&Terug", "&Bakåt", "&Til baka", "&Geri"},
    {"&Forward", "&Vorwärts", "A&delante", "&Avanti", "&Suivant", "&Vooruit", "&Antaŭen",
     "&Avançar", "&Vorentoe", "&Framåt", "Á&fram", "İ&leri"},
    {"&Home", "&Startseite", "&Inicio", "&Home", "&Accueil", "&Startpagina", "&Komenco", "&Início",
     "&Tuisblad", "&Startsida", "&Upphafssíða", "&Ana sayfa"},
    {"Full-text &search...", "&Volltextsuche...", "&Búsqueda de texto completo...",
     "&Ricerca nel testo...", "&Recherche plein texte...", "&Volledige tekst zoeken...",
     "&Plenteksta serĉo...", "&Pesquisa de texto completo...", "&Volteks-soektog...",
     "&Fritextsökning...", "&Textaleit...", "&Tam metin arama..."},
    {"&Language", "&Sprache", "&Idioma", "&Lingua", "&Langue", "&Taal", "&Lingvo", "&Idioma",
     "&Taal", "&Språk", "&Tungumál", "&Dil"},
    {"Please enter the password:", "Bitte geben Sie das Passwort ein:", "Introduzca la contraseña:",
     "Inserire la password:", "Veuillez saisir le mot de passe :", "Voer het wachtwoord in:",
     "Bonvolu entajpi la pasvorton:", "Introduza a palavra-passe:",
     "Voer asseblief die wagwoord in:", "Ange lösenordet:", "Sláðu inn lykilorðið:",
     "Lütfen parolayı girin:"},
    {"Please enter the password to close the book:",
     "Bitte geben Sie das Passwort zum Beenden ein:",
     "Introduzca la contraseña para cerrar el libro:",
     "Inserire la password per chiudere il libro:",
     "Veuillez saisir le mot de passe pour fermer le livre :",
     "Voer het wachtwoord in om het boek te sluiten:", "Entajpu la pasvorton por fermi la libron:",
     "Introduza a palavra-passe para fechar o livro:", "Voer die wagwoord in om die boek te sluit:",
     "Ange lösenordet för att stänga boken:", "Sláðu inn lykilorðið til að loka bókinni:",
     "Kitabı kapatmak için parolayı girin:"},
    {"The password is wrong.", "Das Passwort ist falsch.", "La contraseña no es correcta.",
     "La password è errata.", "Le mot de passe est incorrect.", "Het wachtwoord is onjuist.",
     "La pasvorto estas malĝusta.", "A palavra-passe está errada.", "Die wagwoord is verkeerd.",
     "Lösenordet är fel.", "Lykilorðið er rangt.", "Parola yanlış."},
    {"Find on this page:", "Auf dieser Seite suchen:", "Buscar en esta página:",
     "Trova in questa pagina:", "Rechercher dans cette page :", "Zoeken op deze pagina:",
     "Serĉi en ĉi tiu paĝo:", "Localizar nesta página:", "Soek op hierdie bladsy:",
     "Sök på den här sidan:", "Finna á þessari síðu:", "Bu sayfada bul:"},
    {"Search all pages for:", "Alle Seiten durchsuchen nach:", "Buscar en todas las páginas:",
     "Cerca in tutte le pagine:", "Rechercher dans toutes les pages :",
     "Alle pagina's doorzoeken op:", "Serĉi en ĉiuj paĝoj:", "Pesquisar em todas as páginas:",
     "Soek in alle bladsye na:", "Sök på alla sidor efter:", "Leita á öllum síðum að:",
     "Tüm sayfalarda ara:"},
    {"Search results for", "Suchergebnisse für", "Resultados de la búsqueda de",
     "Risultati della ricerca per", "Résultats de la recherche pour", "Zoekresultaten voor",
     "Serĉrezultoj por", "Resultados da pesquisa por", "Soekresultate vir", "Sökresultat för",
     "Leitarniðurstöður fyrir", "Arama sonuçları:"},
    {"No page contains these words.", "Keine Seite enthält diese Wörter.",
     "Ninguna página contiene estas palabras.", "Nessuna pagina contiene queste parole.",
     "Aucune page ne contient ces mots.", "Geen pagina bevat deze woorden.",
     "Neniu paĝo enhavas tiujn vortojn.", "Nenhuma página contém estas palavras.",
     "Geen bladsy bevat hierdie woorde nie.", "Ingen sida innehåller dessa ord.",
     "Engin síða inniheldur þessi orð.", "Bu kelimeleri içeren sayfa yok."},
    {"hits", "Treffer", "coincidencias", "risultati", "occurrences", "treffers", "trafoj",
     "ocorrências", "treffers", "träffar", "niðurstöður", "eşleşme"},
    {"Open the file '%1' with its program?", "Die Datei '%1' mit ihrem Programm öffnen?",
     "¿Abrir el archivo '%1' con su programa?", "Aprire il file '%1' con il suo programma?",
     "Ouvrir le fichier '%1' avec son programme ?",
     "Het bestand '%1' met het bijbehorende programma openen?",
     "Ĉu malfermi la dosieron '%1' per ĝia programo?", "Abrir o ficheiro '%1' com o seu programa?",
     "Maak die lêer '%1' met sy program oop?", "Öppna filen '%1' med dess program?",
     "Opna skrána '%1' með forriti hennar?", "'%1' dosyası kendi programıyla açılsın mı?"},
    {"This page is not in the book.", "Diese Seite ist nicht im Buch enthalten.",
     "Esta página no está en el libro.", "Questa pagina non è nel libro.",
     "Cette page ne se trouve pas dans le livre.", "Deze pagina staat niet in het boek.",
     "Ĉi tiu paĝo ne estas en la libro.", "Esta página não está no livro.",
     "Hierdie bladsy is nie in die boek nie.", "Den här sidan finns inte i boken.",
     "Þessi síða er ekki í bókinni.", "Bu sayfa kitapta yok."},
    {"The file could not be opened.", "Die Datei konnte nicht geöffnet werden.",
     "No se pudo abrir el archivo.", "Impossibile aprire il file.",
     "Le fichier n'a pas pu être ouvert.", "Het bestand kon niet worden geopend.",
     "La dosiero ne malfermeblis.", "Não foi possível abrir o ficheiro.",
     "Die lêer kon nie oopgemaak word nie.", "Filen kunde inte öppnas.",
     "Ekki tókst að opna skrána.", "Dosya açılamadı."},
    {"The search index is still being built; please try again in a moment.",
     "Der Suchindex wird noch aufgebaut; bitte versuchen Sie es gleich noch einmal.",
     "El índice de búsqueda aún se está creando; inténtelo de nuevo en un momento.",
     "L'indice di ricerca è ancora in costruzione; riprovare tra poco.",
     "L'index de recherche est en cours de construction ; réessayez dans un instant.",
     "De zoekindex wordt nog opgebouwd; probeer het zo opnieuw.",
     "La serĉindekso ankoraŭ konstruiĝas; bonvolu reprovi post momento.",
     "O índice de pesquisa ainda está a ser criado; tente novamente daqui a pouco.",
     "Die soekindeks word nog gebou; probeer asseblief netnou weer.",
     "Sökindexet byggs fortfarande; försök igen om en stund.",
     "Verið er að byggja leitarskrána; reyndu aftur eftir smástund.",
     "Arama dizini hâlâ oluşturuluyor; lütfen biraz sonra yeniden deneyin."},
    {"Book", "Buch", "Libro", "Libro", "Livre", "Boek", "Libro", "Livro", "Boek", "Bok", "Bók",
     "Kitap"},
};

const char* const kLanguageNames[kLanguageCount] = {
    "English",   "Deutsch",   "Español",   "Italiano", "Français", "Nederlands",
    "Esperanto", "Português", "Afrikaans", "Svenska",  "Íslenska", "Türkçe"};

}  // namespace

QString Text(int lang, T id) {
    if (lang < 0 || lang >= kLanguageCount) lang = 0;
    return QString::fromUtf8(kTexts[static_cast<int>(id)][lang]);
}

QString LanguageName(int lang) {
    return QString::fromUtf8(kLanguageNames[(lang < 0 || lang >= kLanguageCount) ? 0 : lang]);
}

}  // namespace qbkview
