SELECT 1\g SELECT 2\G
SELECT \N, 'a\g', `b\g`;
SELECT 3 -- \g in a comment
;
DELIMITER //
SELECT 4\g
SELECT 5 //
DELIMITER ;
