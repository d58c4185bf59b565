-- c
SELECT 'it\'s' ſelect İnsert;;