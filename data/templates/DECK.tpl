# The cover sheet: data fields 0..128 are the cover-sheet fields 1..129, field 129 the program line.
# The report scales this template to the client width and to the printable page height from y 260
# (the height factor counts the 260 above it), so its design height fixes how far down the page the
# sheet reaches: about 750 units end it 5 to 10 mm above the bottom margin on A4 and on Letter.
# One unit of height prints about 2.8 to 3 times as high as one unit of width.
T Deckblatt
L 0 0 1200 14 0 Arial -36 1 0 Zeitaufnahme - Deckblatt
D 1300 0 600 14 129 Arial -22 2 1
B 0 16 380 17
L 4 17 372 6 0 Arial -16 0 0 Ablage
D 4 23 372 9 0 Arial -24 0 0
B 380 16 380 17
L 384 17 372 6 0 Arial -16 0 0 Entlohnung
D 384 23 372 9 1 Arial -24 0 0
B 760 16 380 17
L 764 17 372 6 0 Arial -16 0 0 Zusätze
D 764 23 372 9 2 Arial -24 0 0
B 1140 16 380 17
L 1144 17 372 6 0 Arial -16 0 0 Aufgabe
D 1144 23 372 9 3 Arial -24 0 0
B 1520 16 380 17
L 1524 17 372 6 0 Arial -16 0 0 Auftrags-Nr.
D 1524 23 372 9 4 Arial -24 0 0
B 0 33 380 17
L 4 34 372 6 0 Arial -16 0 0 Menge
D 4 40 372 9 5 Arial -24 0 0
B 380 33 380 17
L 384 34 372 6 0 Arial -16 0 0 Abteilung
D 384 40 372 9 6 Arial -24 0 0
B 760 33 380 17
L 764 34 372 6 0 Arial -16 0 0 Kostenstelle
D 764 40 372 9 7 Arial -24 0 0
B 1140 33 380 17
L 1144 34 372 6 0 Arial -16 0 0 Datum(1)
D 1144 40 372 9 8 Arial -24 0 0
B 1520 33 380 17
L 1524 34 372 6 0 Arial -16 0 0 Datum(2)
D 1524 40 372 9 9 Arial -24 0 0
B 0 50 380 17
L 4 51 372 6 0 Arial -16 0 0 Datum(3)
D 4 57 372 9 10 Arial -24 0 0
B 380 50 380 17
L 384 51 372 6 0 Arial -16 0 0 Beginn
D 384 57 372 9 11 Arial -24 0 0
B 760 50 380 17
L 764 51 372 6 0 Arial -16 0 0 Anfangsmenge
D 764 57 372 9 12 Arial -24 0 0
B 1140 50 380 17
L 1144 51 372 6 0 Arial -16 0 0 Ende
D 1144 57 372 9 13 Arial -24 0 0
B 1520 50 380 17
L 1524 51 372 6 0 Arial -16 0 0 Endmenge
D 1524 57 372 9 14 Arial -24 0 0
L 0 69 600 9 0 Arial -26 3 0 Auswertung
B 0 79 633 17
L 4 80 625 6 0 Arial -16 0 0 Auswertung(1)
D 4 86 625 9 15 Arial -24 0 0
B 633 79 633 17
L 637 80 625 6 0 Arial -16 0 0 Zeit(1)
D 637 86 625 9 16 Arial -24 0 0
B 1266 79 634 17
L 1270 80 626 6 0 Arial -16 0 0 Anteil(1)
D 1270 86 626 9 17 Arial -24 0 0
B 0 96 633 17
L 4 97 625 6 0 Arial -16 0 0 Auswertung(2)
D 4 103 625 9 18 Arial -24 0 0
B 633 96 633 17
L 637 97 625 6 0 Arial -16 0 0 Zeit(2)
D 637 103 625 9 19 Arial -24 0 0
B 1266 96 634 17
L 1270 97 626 6 0 Arial -16 0 0 Anteil(2)
D 1270 103 626 9 20 Arial -24 0 0
B 0 113 633 17
L 4 114 625 6 0 Arial -16 0 0 Auswertung(3)
D 4 120 625 9 21 Arial -24 0 0
B 633 113 633 17
L 637 114 625 6 0 Arial -16 0 0 Zeit(3)
D 637 120 625 9 22 Arial -24 0 0
B 1266 113 634 17
L 1270 114 626 6 0 Arial -16 0 0 Anteil(3)
D 1270 120 626 9 23 Arial -24 0 0
B 0 130 475 17
L 4 131 467 6 0 Arial -16 0 0 Grundzeit
D 4 137 467 9 24 Arial -24 0 0
B 475 130 475 17
L 479 131 467 6 0 Arial -16 0 0 Anteil Grundzeit
D 479 137 467 9 25 Arial -24 0 0
B 950 130 475 17
L 954 131 467 6 0 Arial -16 0 0 Erholzeit
D 954 137 467 9 26 Arial -24 0 0
B 1425 130 475 17
L 1429 131 467 6 0 Arial -16 0 0 Anteil Erholzeit
D 1429 137 467 9 27 Arial -24 0 0
B 0 147 475 17
L 4 148 467 6 0 Arial -16 0 0 Verteilzeit
D 4 154 467 9 28 Arial -24 0 0
B 475 147 475 17
L 479 148 467 6 0 Arial -16 0 0 Anteil Verteilzeit
D 479 154 467 9 29 Arial -24 0 0
B 950 147 475 17
L 954 148 467 6 0 Arial -16 0 0 Summe andere Zuschläge
D 954 154 467 9 30 Arial -24 0 0
B 1425 147 475 17
L 1429 148 467 6 0 Arial -16 0 0 Anteil andere Zuschläge
D 1429 154 467 9 31 Arial -24 0 0
B 0 164 475 17
L 4 165 467 6 0 Arial -16 0 0 Zeit je Einheit
D 4 171 467 9 32 Arial -24 0 0
B 475 164 475 17
L 479 165 467 6 0 Arial -16 0 0 Zeiteinheit
D 479 171 467 9 33 Arial -24 0 0
B 950 164 475 17
L 954 165 467 6 0 Arial -16 0 0 Anteil Zeit je Einheit
D 954 171 467 9 34 Arial -24 0 0
B 1425 164 475 17
L 1429 165 467 6 0 Arial -16 0 0 te
D 1429 171 467 9 35 Arial -24 0 0
B 0 181 633 17
L 4 182 625 6 0 Arial -16 0 0 te Zeit
D 4 188 625 9 36 Arial -24 0 0
B 633 181 633 17
L 637 182 625 6 0 Arial -16 0 0 te Einheit
D 637 188 625 9 37 Arial -24 0 0
B 1266 181 634 17
L 1270 182 626 6 0 Arial -16 0 0 Anteil te
D 1270 188 626 9 38 Arial -24 0 0
B 0 198 633 17
L 4 199 625 6 0 Arial -16 0 0 Rüstzeit
D 4 205 625 9 39 Arial -24 0 0
B 633 198 633 17
L 637 199 625 6 0 Arial -16 0 0 Rüstzeit Einheit
D 637 205 625 9 40 Arial -24 0 0
B 1266 198 634 17
L 1270 199 626 6 0 Arial -16 0 0 Anteil Rüstzeit
D 1270 205 626 9 41 Arial -24 0 0
L 0 217 600 9 0 Arial -26 3 0 Arbeitsverfahren
B 0 227 950 17
L 4 228 942 6 0 Arial -16 0 0 Arbeitsverfahren(1)
D 4 234 942 9 42 Arial -24 0 0
B 950 227 950 17
L 954 228 942 6 0 Arial -16 0 0 Arbeitsverfahren(2)
D 954 234 942 9 43 Arial -24 0 0
B 0 244 950 17
L 4 245 942 6 0 Arial -16 0 0 Arbeitsverfahren(3)
D 4 251 942 9 44 Arial -24 0 0
B 950 244 950 17
L 954 245 942 6 0 Arial -16 0 0 Arbeitsverfahren(4)
D 954 251 942 9 45 Arial -24 0 0
B 0 261 950 17
L 4 262 942 6 0 Arial -16 0 0 Arbeitsverfahren(5)
D 4 268 942 9 46 Arial -24 0 0
B 950 261 950 17
L 954 262 942 6 0 Arial -16 0 0 Arbeitsverfahren(6)
D 954 268 942 9 47 Arial -24 0 0
L 0 280 600 9 0 Arial -26 3 0 Arbeitsgegenstand
O 0 290 40 85 IMGARBEITSGEGENSTAND
B 60 290 460 17
L 64 291 452 6 0 Arial -16 0 0 Benennung(1)
D 64 297 452 9 48 Arial -24 0 0
B 520 290 460 17
L 524 291 452 6 0 Arial -16 0 0 Benennung(2)
D 524 297 452 9 53 Arial -24 0 0
B 980 290 460 17
L 984 291 452 6 0 Arial -16 0 0 Benennung(3)
D 984 297 452 9 58 Arial -24 0 0
B 1440 290 460 17
L 1444 291 452 6 0 Arial -16 0 0 Benennung(4)
D 1444 297 452 9 63 Arial -24 0 0
B 60 307 460 17
L 64 308 452 6 0 Arial -16 0 0 Werkstoff(1)
D 64 314 452 9 49 Arial -24 0 0
B 520 307 460 17
L 524 308 452 6 0 Arial -16 0 0 Werkstoff(2)
D 524 314 452 9 54 Arial -24 0 0
B 980 307 460 17
L 984 308 452 6 0 Arial -16 0 0 Werkstoff(3)
D 984 314 452 9 59 Arial -24 0 0
B 1440 307 460 17
L 1444 308 452 6 0 Arial -16 0 0 Werkstoff(4)
D 1444 314 452 9 64 Arial -24 0 0
B 60 324 460 17
L 64 325 452 6 0 Arial -16 0 0 Zustand(1)
D 64 331 452 9 50 Arial -24 0 0
B 520 324 460 17
L 524 325 452 6 0 Arial -16 0 0 Zustand(2)
D 524 331 452 9 55 Arial -24 0 0
B 980 324 460 17
L 984 325 452 6 0 Arial -16 0 0 Zustand(3)
D 984 331 452 9 60 Arial -24 0 0
B 1440 324 460 17
L 1444 325 452 6 0 Arial -16 0 0 Zustand(4)
D 1444 331 452 9 65 Arial -24 0 0
B 60 341 460 17
L 64 342 452 6 0 Arial -16 0 0 Zeichnungsnummer(1)
D 64 348 452 9 51 Arial -24 0 0
B 520 341 460 17
L 524 342 452 6 0 Arial -16 0 0 Zeichnungsnummer(2)
D 524 348 452 9 56 Arial -24 0 0
B 980 341 460 17
L 984 342 452 6 0 Arial -16 0 0 Zeichnungsnummer(3)
D 984 348 452 9 61 Arial -24 0 0
B 1440 341 460 17
L 1444 342 452 6 0 Arial -16 0 0 Zeichnungsnummer(4)
D 1444 348 452 9 66 Arial -24 0 0
B 60 358 460 17
L 64 359 452 6 0 Arial -16 0 0 Maße/Form/Gewicht(1)
D 64 365 452 9 52 Arial -24 0 0
B 520 358 460 17
L 524 359 452 6 0 Arial -16 0 0 Maße/Form/Gewicht(2)
D 524 365 452 9 57 Arial -24 0 0
B 980 358 460 17
L 984 359 452 6 0 Arial -16 0 0 Maße/Form/Gewicht(3)
D 984 365 452 9 62 Arial -24 0 0
B 1440 358 460 17
L 1444 359 452 6 0 Arial -16 0 0 Maße/Form/Gewicht(4)
D 1444 365 452 9 67 Arial -24 0 0
L 0 377 600 9 0 Arial -26 3 0 Mensch
O 0 387 40 102 IMGMENSCH
B 60 387 460 17
L 64 388 452 6 0 Arial -16 0 0 Name(1)
D 64 394 452 9 68 Arial -24 0 0
B 520 387 460 17
L 524 388 452 6 0 Arial -16 0 0 Name(2)
D 524 394 452 9 74 Arial -24 0 0
B 980 387 460 17
L 984 388 452 6 0 Arial -16 0 0 Name(3)
D 984 394 452 9 80 Arial -24 0 0
B 1440 387 460 17
L 1444 388 452 6 0 Arial -16 0 0 Name(4)
D 1444 394 452 9 86 Arial -24 0 0
B 60 404 460 17
L 64 405 452 6 0 Arial -16 0 0 Personal-Nr.(1)
D 64 411 452 9 69 Arial -24 0 0
B 520 404 460 17
L 524 405 452 6 0 Arial -16 0 0 Personal-Nr.(2)
D 524 411 452 9 75 Arial -24 0 0
B 980 404 460 17
L 984 405 452 6 0 Arial -16 0 0 Personal-Nr.(3)
D 984 411 452 9 81 Arial -24 0 0
B 1440 404 460 17
L 1444 405 452 6 0 Arial -16 0 0 Personal-Nr.(4)
D 1444 411 452 9 87 Arial -24 0 0
B 60 421 460 17
L 64 422 452 6 0 Arial -16 0 0 Geschlecht(1)
D 64 428 452 9 70 Arial -24 0 0
B 520 421 460 17
L 524 422 452 6 0 Arial -16 0 0 Geschlecht(2)
D 524 428 452 9 76 Arial -24 0 0
B 980 421 460 17
L 984 422 452 6 0 Arial -16 0 0 Geschlecht(3)
D 984 428 452 9 82 Arial -24 0 0
B 1440 421 460 17
L 1444 422 452 6 0 Arial -16 0 0 Geschlecht(4)
D 1444 428 452 9 88 Arial -24 0 0
B 60 438 460 17
L 64 439 452 6 0 Arial -16 0 0 Alter(1)
D 64 445 452 9 71 Arial -24 0 0
B 520 438 460 17
L 524 439 452 6 0 Arial -16 0 0 Alter(2)
D 524 445 452 9 77 Arial -24 0 0
B 980 438 460 17
L 984 439 452 6 0 Arial -16 0 0 Alter(3)
D 984 445 452 9 83 Arial -24 0 0
B 1440 438 460 17
L 1444 439 452 6 0 Arial -16 0 0 Alter(4)
D 1444 445 452 9 89 Arial -24 0 0
B 60 455 460 17
L 64 456 452 6 0 Arial -16 0 0 ähnliche Aufgaben(1)
D 64 462 452 9 72 Arial -24 0 0
B 520 455 460 17
L 524 456 452 6 0 Arial -16 0 0 ähnliche Aufgaben(2)
D 524 462 452 9 78 Arial -24 0 0
B 980 455 460 17
L 984 456 452 6 0 Arial -16 0 0 ähnliche Aufgaben(3)
D 984 462 452 9 84 Arial -24 0 0
B 1440 455 460 17
L 1444 456 452 6 0 Arial -16 0 0 ähnliche Aufgaben(4)
D 1444 462 452 9 90 Arial -24 0 0
B 60 472 460 17
L 64 473 452 6 0 Arial -16 0 0 untersuchte Aufgaben(1)
D 64 479 452 9 73 Arial -24 0 0
B 520 472 460 17
L 524 473 452 6 0 Arial -16 0 0 untersuchte Aufgaben(2)
D 524 479 452 9 79 Arial -24 0 0
B 980 472 460 17
L 984 473 452 6 0 Arial -16 0 0 untersuchte Aufgaben(3)
D 984 479 452 9 85 Arial -24 0 0
B 1440 472 460 17
L 1444 473 452 6 0 Arial -16 0 0 untersuchte Aufgaben(4)
D 1444 479 452 9 91 Arial -24 0 0
L 0 491 600 9 0 Arial -26 3 0 Betriebsmittel
O 0 501 40 85 IMGBETRIEBSMITTEL
B 60 501 460 17
L 64 502 452 6 0 Arial -16 0 0 Benennung/Typ(1)
D 64 508 452 9 92 Arial -24 0 0
B 520 501 460 17
L 524 502 452 6 0 Arial -16 0 0 Benennung/Typ(2)
D 524 508 452 9 97 Arial -24 0 0
B 980 501 460 17
L 984 502 452 6 0 Arial -16 0 0 Benennung/Typ(3)
D 984 508 452 9 102 Arial -24 0 0
B 1440 501 460 17
L 1444 502 452 6 0 Arial -16 0 0 Benennung/Typ(4)
D 1444 508 452 9 107 Arial -24 0 0
B 60 518 460 17
L 64 519 452 6 0 Arial -16 0 0 Anzahl(1)
D 64 525 452 9 93 Arial -24 0 0
B 520 518 460 17
L 524 519 452 6 0 Arial -16 0 0 Anzahl(2)
D 524 525 452 9 98 Arial -24 0 0
B 980 518 460 17
L 984 519 452 6 0 Arial -16 0 0 Anzahl(3)
D 984 525 452 9 103 Arial -24 0 0
B 1440 518 460 17
L 1444 519 452 6 0 Arial -16 0 0 Anzahl(4)
D 1444 525 452 9 108 Arial -24 0 0
B 60 535 460 17
L 64 536 452 6 0 Arial -16 0 0 Nr.(1)
D 64 542 452 9 94 Arial -24 0 0
B 520 535 460 17
L 524 536 452 6 0 Arial -16 0 0 Nr.(2)
D 524 542 452 9 99 Arial -24 0 0
B 980 535 460 17
L 984 536 452 6 0 Arial -16 0 0 Nr.(3)
D 984 542 452 9 104 Arial -24 0 0
B 1440 535 460 17
L 1444 536 452 6 0 Arial -16 0 0 Nr.(4)
D 1444 542 452 9 109 Arial -24 0 0
B 60 552 460 17
L 64 553 452 6 0 Arial -16 0 0 Baujahr(1)
D 64 559 452 9 95 Arial -24 0 0
B 520 552 460 17
L 524 553 452 6 0 Arial -16 0 0 Baujahr(2)
D 524 559 452 9 100 Arial -24 0 0
B 980 552 460 17
L 984 553 452 6 0 Arial -16 0 0 Baujahr(3)
D 984 559 452 9 105 Arial -24 0 0
B 1440 552 460 17
L 1444 553 452 6 0 Arial -16 0 0 Baujahr(4)
D 1444 559 452 9 110 Arial -24 0 0
B 60 569 460 17
L 64 570 452 6 0 Arial -16 0 0 Daten/Zustand(1)
D 64 576 452 9 96 Arial -24 0 0
B 520 569 460 17
L 524 570 452 6 0 Arial -16 0 0 Daten/Zustand(2)
D 524 576 452 9 101 Arial -24 0 0
B 980 569 460 17
L 984 570 452 6 0 Arial -16 0 0 Daten/Zustand(3)
D 984 576 452 9 106 Arial -24 0 0
B 1440 569 460 17
L 1444 570 452 6 0 Arial -16 0 0 Daten/Zustand(4)
D 1444 576 452 9 111 Arial -24 0 0
B 0 588 1300 17
L 4 589 1292 6 0 Arial -16 0 0 Umgebungseinflüße(1)
D 4 595 1292 9 112 Arial -24 0 0
B 0 605 1300 17
L 4 606 1292 6 0 Arial -16 0 0 Umgebungseinflüße(2)
D 4 612 1292 9 113 Arial -24 0 0
B 0 622 1300 17
L 4 623 1292 6 0 Arial -16 0 0 Bemerkungen(1)
D 4 629 1292 9 114 Arial -24 0 0
B 0 639 1300 17
L 4 640 1292 6 0 Arial -16 0 0 Bemerkungen(2)
D 4 646 1292 9 115 Arial -24 0 0
B 0 656 1300 17
L 4 657 1292 6 0 Arial -16 0 0 Bemerkungen(3)
D 4 663 1292 9 116 Arial -24 0 0
B 0 673 1300 17
L 4 674 1292 6 0 Arial -16 0 0 Arbeitsergebnis
D 4 680 1292 9 117 Arial -24 0 0
B 1320 588 580 102
O 1330 590 560 98 IMGDARSTELLUNG
B 0 690 950 17
L 4 691 942 6 0 Arial -16 0 0 Bearbeiter
D 4 697 942 9 118 Arial -24 0 0
B 950 690 950 17
L 954 691 942 6 0 Arial -16 0 0 Geprüft
D 954 697 942 9 119 Arial -24 0 0
B 0 707 633 17
L 4 708 625 6 0 Arial -16 0 0 Abschluß Tag
D 4 714 625 9 120 Arial -24 0 0
B 633 707 633 17
L 637 708 625 6 0 Arial -16 0 0 Abschluß Monat
D 637 714 625 9 121 Arial -24 0 0
B 1266 707 634 17
L 1270 708 626 6 0 Arial -16 0 0 Abschluß Jahr
D 1270 714 626 9 122 Arial -24 0 0
B 0 724 633 17
L 4 725 625 6 0 Arial -16 0 0 Gültig ab Tag
D 4 731 625 9 123 Arial -24 0 0
B 633 724 633 17
L 637 725 625 6 0 Arial -16 0 0 Gültig ab Monat
D 637 731 625 9 124 Arial -24 0 0
B 1266 724 634 17
L 1270 725 626 6 0 Arial -16 0 0 Gültig ab Jahr
D 1270 731 626 9 125 Arial -24 0 0
B 0 741 633 17
L 4 742 625 6 0 Arial -16 0 0 Gültig bis Tag
D 4 748 625 9 126 Arial -24 0 0
B 633 741 633 17
L 637 742 625 6 0 Arial -16 0 0 Gültig bis Monat
D 637 748 625 9 127 Arial -24 0 0
B 1266 741 634 17
L 1270 742 626 6 0 Arial -16 0 0 Gültig bis Jahr
D 1270 748 626 9 128 Arial -24 0 0
