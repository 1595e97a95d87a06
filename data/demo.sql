-- Demo data for a small shop. Dates are counted from the moment the database is created, so
-- that some rentals are out, some overdue and some returned whenever it is made.

INSERT INTO FKATEGORIA VALUES (1, 'Vígjáték');
INSERT INTO FKATEGORIA VALUES (2, 'Dráma');
INSERT INTO FKATEGORIA VALUES (3, 'Akció');
INSERT INTO FKATEGORIA VALUES (4, 'Családi');
INSERT INTO FKATEGORIA VALUES (5, 'Animációs');
INSERT INTO FKATEGORIA VALUES (6, 'Sci-fi');
INSERT INTO FKATEGORIA VALUES (7, 'Történelmi');

INSERT INTO FILMEK VALUES (1, 'A tanú', 1969, 1);
INSERT INTO FILMEK VALUES (2, 'Macskafogó', 1986, 5);
INSERT INTO FILMEK VALUES (3, 'Egri csillagok', 1968, 7);
INSERT INTO FILMEK VALUES (4, 'A Pál utcai fiúk', 1969, 4);
INSERT INTO FILMEK VALUES (5, 'Indul a bakterház', 1979, 1);
INSERT INTO FILMEK VALUES (6, 'Üvegtigris', 2001, 1);
INSERT INTO FILMEK VALUES (7, 'Valami Amerika', 2002, 1);
INSERT INTO FILMEK VALUES (8, 'Kontroll', 2003, 2);
INSERT INTO FILMEK VALUES (9, 'Saul fia', 2015, 2);
INSERT INTO FILMEK VALUES (10, 'Testről és lélekről', 2017, 2);
INSERT INTO FILMEK VALUES (11, 'Kincsem', 2017, 7);
INSERT INTO FILMEK VALUES (12, 'Vuk', 1981, 5);
INSERT INTO FILMEK VALUES (13, 'Lúdas Matyi', 1977, 5);
INSERT INTO FILMEK VALUES (14, 'Csinibaba', 1997, 1);
INSERT INTO FILMEK VALUES (15, 'Mátrix', 1999, 6);
INSERT INTO FILMEK VALUES (16, 'Csillagok háborúja', 1977, 6);
INSERT INTO FILMEK VALUES (17, 'Die Hard – Drágán add az életed', 1988, 3);
INSERT INTO FILMEK VALUES (18, 'Vissza a jövőbe', 1985, 6);
INSERT INTO FILMEK VALUES (19, 'Szegénylegények', 1966, 7);
INSERT INTO FILMEK VALUES (20, 'Hahó, Öcsi!', 1971, 4);

INSERT INTO TAGOK VALUES (1, 'Kovács', 'Anna', 1985, '1052 Budapest, Váci utca 12.', 2019);
INSERT INTO TAGOK VALUES (2, 'Nagy', 'Péter', 1978, '6720 Szeged, Kárász utca 3.', 2020);
INSERT INTO TAGOK VALUES (3, 'Szabó', 'Eszter', 1992, '4026 Debrecen, Piac utca 45.', 2021);
INSERT INTO TAGOK VALUES (4, 'Tóth', 'Gábor', 1969, '7621 Pécs, Király utca 8.', 2018);
INSERT INTO TAGOK VALUES (5, 'Horváth', 'Zsófia', 2001, '9021 Győr, Baross Gábor út 20.', 2023);
INSERT INTO TAGOK VALUES (6, 'Varga', 'Bence', 1995, '8000 Székesfehérvár, Fő utca 1.', 2024);
INSERT INTO TAGOK VALUES (7, 'Kiss', 'Réka', 1988, '3525 Miskolc, Széchenyi utca 30.', 2022);
INSERT INTO TAGOK VALUES (8, 'Molnár', 'Ádám', 1974, '6000 Kecskemét, Rákóczi út 14.', 2025);
INSERT INTO TAGOK VALUES (9, 'Németh', 'Júlia', 1999, '2000 Szentendre, Bogdányi út 6.', 2025);
INSERT INTO TAGOK VALUES (10, 'Farkas', 'Őrs', 1983, '8200 Veszprém, Óváros tér 2.', 2026);

INSERT INTO PENZUGY VALUES (1, 500, 24);
INSERT INTO PENZUGY VALUES (2, 800, 48);
INSERT INTO PENZUGY VALUES (3, 1000, 72);
INSERT INTO PENZUGY VALUES (4, 1800, 168);

-- Returned long ago.
INSERT INTO KOLCSONZES VALUES (1, 1, 3, 1, CAST('now' AS DATE) - 30, CAST('now' AS DATE) - 29, CAST('now' AS DATE) - 29.2);
INSERT INTO KOLCSONZES VALUES (2, 2, 15, 2, CAST('now' AS DATE) - 25, CAST('now' AS DATE) - 23, CAST('now' AS DATE) - 23.5);
INSERT INTO KOLCSONZES VALUES (3, 3, 2, 3, CAST('now' AS DATE) - 20, CAST('now' AS DATE) - 17, CAST('now' AS DATE) - 16.9);
INSERT INTO KOLCSONZES VALUES (4, 4, 9, 1, CAST('now' AS DATE) - 14, CAST('now' AS DATE) - 13, CAST('now' AS DATE) - 13.1);
INSERT INTO KOLCSONZES VALUES (5, 5, 12, 4, CAST('now' AS DATE) - 12, CAST('now' AS DATE) - 5, CAST('now' AS DATE) - 6);
-- Overdue: out, past the due time.
INSERT INTO KOLCSONZES VALUES (6, 6, 6, 1, CAST('now' AS DATE) - 5, CAST('now' AS DATE) - 4, NULL);
INSERT INTO KOLCSONZES VALUES (7, 7, 16, 2, CAST('now' AS DATE) - 4.5, CAST('now' AS DATE) - 2.5, NULL);
INSERT INTO KOLCSONZES VALUES (8, 1, 11, 1, CAST('now' AS DATE) - 2, CAST('now' AS DATE) - 1, NULL);
-- Out, not due yet.
INSERT INTO KOLCSONZES VALUES (9, 8, 1, 3, CAST('now' AS DATE) - 1, CAST('now' AS DATE) + 2, NULL);
INSERT INTO KOLCSONZES VALUES (10, 9, 7, 2, CAST('now' AS DATE) - 0.5, CAST('now' AS DATE) + 1.5, NULL);
INSERT INTO KOLCSONZES VALUES (11, 10, 18, 4, CAST('now' AS DATE) - 0.2, CAST('now' AS DATE) + 6.8, NULL);
INSERT INTO KOLCSONZES VALUES (12, 2, 4, 1, CAST('now' AS DATE) - 0.1, CAST('now' AS DATE) + 0.9, NULL);
-- Returned this week.
INSERT INTO KOLCSONZES VALUES (13, 3, 14, 2, CAST('now' AS DATE) - 3, CAST('now' AS DATE) - 1, CAST('now' AS DATE) - 1.5);
INSERT INTO KOLCSONZES VALUES (14, 5, 20, 1, CAST('now' AS DATE) - 2.5, CAST('now' AS DATE) - 1.5, CAST('now' AS DATE) - 2);
