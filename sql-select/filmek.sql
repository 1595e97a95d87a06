SELECT find, fcim, fev, fkatind
FROM filmek
ORDER BY find
