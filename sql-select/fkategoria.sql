SELECT fkatind, fkleir
FROM fkategoria
ORDER BY fkatind
