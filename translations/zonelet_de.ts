<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Desktop</name>
    <message>
        <source>Desktop %1</source>
        <translation>Arbeitsfläche %1</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Arbeitsfläche</translation>
    </message>
</context>
<context>
    <name>Keys</name>
    <message>
        <source>Ctrl+</source>
        <translation>Strg+</translation>
    </message>
    <message>
        <source>Alt+</source>
        <translation>Alt+</translation>
    </message>
    <message>
        <source>Shift+</source>
        <translation>Umschalt+</translation>
    </message>
</context>
<context>
    <name>Login</name>
    <message>
        <source>could not write %1: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>could not remove %1: %2</source>
        <translation>%1 konnte nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>no home directory to keep the autostart entry in</source>
        <translation>kein Benutzerordner vorhanden, in dem der Autostart-Eintrag liegen könnte</translation>
    </message>
    <message>
        <source>could not create %1</source>
        <translation>%1 konnte nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Desktops</source>
        <translation>Arbeitsflächen</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Quit Zonelet</source>
        <translation>Zonelet beenden</translation>
    </message>
    <message>
        <source>Display %1</source>
        <translation>Bildschirm %1</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
</context>
<context>
    <name>Overview</name>
    <message numerus="yes">
        <source>+%n more</source>
        <translation>
            <numerusform>+%n weitere</numerusform>
            <numerusform>+%n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Built:</source>
        <translation>Erstellt:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Color Mode:</source>
        <translation>Farbmodus:</translation>
    </message>
    <message>
        <source>Palette:</source>
        <translation>Palette:</translation>
    </message>
    <message>
        <source>Desktop Colors</source>
        <translation>Farben der Arbeitsflächen</translation>
    </message>
    <message>
        <source>Fit to Title</source>
        <translation>An den Titel angepasst</translation>
    </message>
    <message>
        <source>Fixed Width</source>
        <translation>Feste Breite</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Zonelet Preferences</source>
        <translation>Zonelet-Einstellungen</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
</context>
<context>
    <name>Themes</name>
    <message>
        <source>The standard macOS controls, exactly as before.</source>
        <translation>Die gewohnten Bedienelemente des Systems, genau wie bisher.</translation>
    </message>
    <message>
        <source>Airy and calm, after Things 3 — soft off-white, a single quiet blue, room to breathe.</source>
        <translation>Luftig und ruhig, nach Things 3 – sanftes Cremeweiß, ein einziges stilles Blau, viel Raum zum Atmen.</translation>
    </message>
    <message>
        <source>Dark launcher energy, after Raycast — near-black panel, coral highlights, rounded cards.</source>
        <translation>Die Energie eines dunklen Programmstarters, nach Raycast – fast schwarze Fläche, korallenrote Akzente, abgerundete Karten.</translation>
    </message>
    <message>
        <source>Stark and typographic, after iA Writer — pure white, monospaced type, one electric blue.</source>
        <translation>Streng und typografisch, nach iA Writer – reines Weiß, Schrift mit fester Zeichenbreite, ein leuchtendes Blau.</translation>
    </message>
    <message>
        <source>Precise and engineered, after Linear — ink black, indigo accent, hairline card borders.</source>
        <translation>Präzise und technisch, nach Linear – Tintenschwarz, Indigo als Akzent, haarfeine Kartenränder.</translation>
    </message>
    <message>
        <source>Playful and warm, after Arc — a lavender-to-peach wash with big friendly corners.</source>
        <translation>Verspielt und warm, nach Arc – ein Verlauf von Lavendel zu Pfirsich mit großen, freundlichen Ecken.</translation>
    </message>
    <message>
        <source>Frosted glass, after Fantastical and the new macOS settings — translucent panels, red accent.</source>
        <translation>Milchglas, nach Fantastical und den neuen macOS-Einstellungen – durchscheinende Flächen, roter Akzent.</translation>
    </message>
</context>
</TS>
